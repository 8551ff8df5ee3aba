/*
 * Tests ModelInputTable, which turns lines of the form key:value,value into entries. parse reads a
 * text into a list. load appends the entries of a UTF-8 file to an existing list, and leaves the
 * list unchanged when the file is missing. cleanName strips a trailing semicolon and line end from
 * a name.
 */
#include "data/ModelInputTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


class TestModelInputTable : public QObject {
    Q_OBJECT
private slots:
    void lines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<QStringList>>("values");
        // Each row gives the input text, the keys expected in order, and their value lists. Lines
        // with no colon or with two colons are dropped, a trailing semicolon or CR is not part of
        // a value, and empty values between commas are kept.
        QTest::newRow("list with trailing semicolon") << "A:B,C;\n" << QStringList{"A"}
                                                      << QList<QStringList>{{"B", "C"}};
        QTest::newRow("two colons ignored") << "A:B:C\nD:E" << QStringList{"D"} << QList<QStringList>{{"E"}};
        QTest::newRow("nothing after the colon") << "A:" << QStringList{"A"} << QList<QStringList>{{""}};
        QTest::newRow("no colon ignored") << "just text\n\nK:V" << QStringList{"K"} << QList<QStringList>{{"V"}};
        QTest::newRow("CRLF lines") << "K1:X;\r\nK2:Y,Z\r\n" << QStringList{"K1", "K2"}
                                    << QList<QStringList>{{"X"}, {"Y", "Z"}};
        QTest::newRow("empty values kept") << "K:,X,," << QStringList{"K"} << QList<QStringList>{{"", "X", "", ""}};
    }
    void lines() {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QList<QStringList>, values);
        QList<ModelInputEntry> list;
        ModelInputTable::parse(text, &list);
        QCOMPARE(list.size(), keys.size());
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(list[i].key, keys[i]);
            QCOMPARE(list[i].values, values[i]);
        }
    }

    void fileAppendsUtf8Entries() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ModelInPut.txt"));
        QList<ModelInputEntry> list{{QStringLiteral("earlier"), {}}};
        ModelInputTable::load(path, &list); // missing: skipped
        QCOMPARE(list.size(), 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written with a UTF-8 byte-order mark and a CRLF end; the entry must be appended after
        // the existing one, not put in its place.
        f.write("\xEF\xBB\xBFKX8:KX6,\xE9\xA3\x9E\xE6\x89\x8B;\r\n");
        f.close();
        ModelInputTable::load(path, &list);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].key, QStringLiteral("KX8"));
        QCOMPARE(list[1].values, (QStringList{QStringLiteral("KX6"), QStringLiteral("\u98DE\u624B")}));
    }

    void cleanName() { QCOMPARE(ModelInputTable::cleanName(QStringLiteral("KX6;\r\n")), QStringLiteral("KX6")); }
};

QTEST_GUILESS_MAIN(TestModelInputTable)
#include "tst_modelinputtable.moc"
