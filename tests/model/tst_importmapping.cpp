#include "model/ImportMapping.h"

#include <QTextCodec>
#include <QtTest>

Q_DECLARE_METATYPE(QList<ModelListEntry>)

namespace {
ModelListEntry used(int slot, const QByteArray& name) {
    ModelListEntry e;
    e.slot = slot;
    e.used = 1;
    e.nameBytes = name;
    e.name = QString::fromLatin1(name);
    return e;
}
ModelListEntry freePosition() {
    ModelListEntry e;
    e.slot = ModelListEntry::FreeSlot;
    e.used = 0;
    return e;
}
QList<int> slotsOf(const ImportMapping& m) {
    QList<int> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.row(r).slot;
    return out;
}
} // namespace

class TestImportMapping : public QObject {
    Q_OBJECT

private slots:
    // Rows: used models in display order, then the free slots; never more
    // than the order table holds, never a slot at or above the capacity or
    // the free marker, never one slot twice.
    void rows_data() {
        QTest::addColumn<QList<ModelListEntry>>("list");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("display order then free")
            << QList<ModelListEntry>{used(2, "C"), used(0, "A"), freePosition(), used(1, "B")} << 5
            << QList<int>{2, 0, 1, 3, 4};
        QTest::newRow("capacity of 200 gives 50 rows")
            << QList<ModelListEntry>{} << 200 << [] {
                   QList<int> s;
                   for (int i = 0; i < 50; ++i)
                       s << i;
                   return s;
               }();
        QTest::newRow("slot 0x7F, beyond capacity and repeats are skipped")
            << QList<ModelListEntry>{used(0x7F, "X"), used(9, "Y"), used(1, "B"), used(1, "B2")} << 3
            << QList<int>{1, 0, 2};
        QTest::newRow("no capacity, no rows") << QList<ModelListEntry>{used(0, "A")} << 0 << QList<int>{};
        QTest::newRow("negative capacity") << QList<ModelListEntry>{used(0, "A")} << -4 << QList<int>{};
    }
    void rows() {
        QFETCH(QList<ModelListEntry>, list);
        QFETCH(int, capacity);
        QFETCH(QList<int>, expected);
        ImportMapping m;
        m.build(list, capacity, {});
        QCOMPARE(slotsOf(m), expected);
        for (int r = 0; r < m.rowCount(); ++r)
            QVERIFY(m.row(r).slot != ModelListEntry::FreeSlot);
    }

    // Adding fills the chosen row first, then free rows only; what finds no
    // row is handed back and nothing of it is placed.
    void adding() {
        ImportMapping m;
        m.build({used(0, "A"), used(1, "B")}, 4, {"f0", "f1", "f2", "f3"});
        QCOMPARE(m.freeRowCount(), 2);
        const QList<int> left = m.add({0, 1, 2, 3}, 1);
        QCOMPARE(left, QList<int>{3});
        QCOMPARE(m.targets(), (QList<int>{1, 2, 3, -1}));
        QCOMPARE(m.names(), (QStringList{"f0", "f1", "f2", QString()}));
        // A model already placed is not placed twice; a full row is not taken again.
        QCOMPARE(m.add({0}, 1), QList<int>{});
        QCOMPARE(m.targets(), (QList<int>{1, 2, 3, -1}));
        QCOMPARE(m.add({3}, 1), QList<int>{3});
        QVERIFY(m.remove(0) == false);
        QVERIFY(m.remove(1));
        QCOMPARE(m.targets(), (QList<int>{-1, 2, 3, -1}));
        m.reset();
        QCOMPARE(m.targets(), (QList<int>{-1, -1, -1, -1}));
        QVERIFY(!m.anyMapped());
    }

    // The order table: one byte per row, the rows holding a model (moved
    // rows in their new place) with bit 7, then the free marker.
    void orderTable() {
        ImportMapping m;
        m.build({used(2, "C"), used(0, "A")}, 4, {"f0"});
        QCOMPARE(m.orderTable(), QByteArray("\x82\x80\x7F\x7F", 4));
        QCOMPARE(m.add({0}), QList<int>{});
        QCOMPARE(m.orderTable(), QByteArray("\x82\x80\x81\x7F", 4));
        QVERIFY(m.move(2, -1));
        QVERIFY(!m.move(0, -1));
        QCOMPARE(m.orderTable(), QByteArray("\x82\x81\x80\x7F", 4));
        QCOMPARE(m.targets(), QList<int>{1});
    }

    // Names in the 8-bit encoding: at most 20 bytes, refused (not cut) when
    // longer or when a character has no byte form.
    void names_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("check");
        QTest::addColumn<QByteArray>("bytes");
        using C = ImportMapping::NameCheck;
        QTest::newRow("ascii") << "Glider 2" << int(C::Ok) << QByteArray("Glider 2");
        QTest::newRow("chinese") << QStringLiteral("飞机一号") << int(C::Ok) << QByteArray("\xB7\xC9\xBB\xFA\xD2\xBB\xBA\xC5");
        QTest::newRow("twenty bytes") << QStringLiteral("滑翔机滑翔机滑翔机AB") << int(C::Ok)
                                      << QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("滑翔机滑翔机滑翔机AB"));
        QTest::newRow("twenty-two bytes") << QStringLiteral("滑翔机滑翔机滑翔机滑翔") << int(C::TooLong) << QByteArray();
        QTest::newRow("21 ascii") << QString(21, QLatin1Char('x')) << int(C::TooLong) << QByteArray();
        QTest::newRow("no byte form") << QStringLiteral("\U0001F681") << int(C::Unencodable) << QByteArray();
        QTest::newRow("zero character") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << int(C::Unencodable)
                                        << QByteArray();
        QTest::newRow("empty") << QString() << int(C::Empty) << QByteArray();
    }
    void names() {
        QFETCH(QString, text);
        QFETCH(int, check);
        QFETCH(QByteArray, bytes);
        QTextCodec* previous = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("GBK"));
        QByteArray out("unchanged");
        const ImportMapping::NameCheck result = ImportMapping::encodeName(text, &out);
        QTextCodec::setCodecForLocale(previous);
        QCOMPARE(int(result), check);
        QCOMPARE(out, check == int(ImportMapping::NameCheck::Ok) ? bytes : QByteArray("unchanged"));
    }

    // A refused name leaves the row's name as it was; an accepted one is
    // handed over byte for byte.
    void rowNames() {
        QTextCodec* previous = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("GBK"));
        ImportMapping m;
        m.build({}, 2, {"f0"});
        QCOMPARE(m.add({0}), QList<int>{});
        QCOMPARE(int(m.setName(0, QString(21, QLatin1Char('y')))), int(ImportMapping::NameCheck::TooLong));
        QCOMPARE(m.names(), QStringList{"f0"});
        QCOMPARE(int(m.setName(0, QStringLiteral("飞机"))), int(ImportMapping::NameCheck::Ok));
        QTextCodec::setCodecForLocale(previous);
        QCOMPARE(m.names().value(0).toLatin1(), QByteArray("\xB7\xC9\xBB\xFA"));
        QCOMPARE(int(m.setName(1, QStringLiteral("x"))), int(ImportMapping::NameCheck::Empty));
    }
};

QTEST_APPLESS_MAIN(TestImportMapping)
#include "tst_importmapping.moc"
