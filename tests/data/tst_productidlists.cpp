/*
 * Tests reading the product-id CSV lists from the fixture catalogue folder and the lookups built
 * on them. init resets the singleton and points systemDirectory at the fixture, so
 * loadTransmitterIdList and loadReceiverIdList read their files from there into rows of a fixed
 * field count. The lookups search those rows by name, by product id or by RF module text.
 * attachedTransmitterRow matches the USB ids reported by the virtual transmitter, which is
 * installed as the HID transport.
 */
#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "tests/support/TestSupport.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QTemporaryDir>
#include <QtTest>

class TestProductIdLists : public QObject {
    Q_OBJECT
    DataManager* dm = DataManager::instance();

private slots:
    void init() {
        dm->reset();
        dm->systemDirectory = TestSupport::dataDir() + QStringLiteral("/catalogue/");
    }

    void transmitterRows() {
        ProductIdLists::loadTransmitterIdList(dm);
        QStringList names;
        for (const QStringList& r : dm->transmitterIdList) {
            QCOMPARE(r.size(), ProductIdLists::TransmitterFields);
            names << r.at(0);
        }
        // END and an empty second field are skipped, later rows still read.
        QCOMPARE(names, (QStringList{QStringLiteral("KX-8"), QStringLiteral("KX-12"), QStringLiteral("高频模块A"),
                                     QStringLiteral("短行"), QStringLiteral("遥控器十号")}));
        // The id field keeps its leading backtick as written; the lookups below still resolve it
        // to 0x8E00.
        QCOMPARE(dm->transmitterIdList.at(0).at(1), QStringLiteral("`8E00"));
        QCOMPARE(dm->transmitterIdList.at(3).at(6), QString()); // short row padded
        QCOMPARE(dm->transmitterIdList.at(4).at(6), QStringLiteral("1")); // extra fields dropped, no \r
    }

    void receiverRowsAndIdLookup_data() {
        QTest::addColumn<quint32>("productId");
        QTest::addColumn<QString>("model");
        // The receiver file gives id 26 once as 0x1A and once as 26. Both rows match, and the
        // later one, RX-6B, is returned.
        QTest::newRow("0x1A and 26 both match 26, last wins") << 26u << "RX-6B";
        QTest::newRow("0X upper-case prefix") << 27u << "RX-8";
        QTest::newRow("unknown") << 99u << "";
    }
    void receiverRowsAndIdLookup() {
        QFETCH(quint32, productId);
        QFETCH(QString, model);
        ProductIdLists::loadReceiverIdList(dm);
        QCOMPARE(dm->receiverIdList.size(), 4);
        for (const QStringList& r : dm->receiverIdList)
            QCOMPARE(r.size(), ProductIdLists::ReceiverFields);
        const int row = ProductIdLists::receiverRowById(dm, productId);
        QCOMPARE(row < 0 ? QString() : dm->receiverIdList.at(row).at(0), model);
    }

    void headerOnlyAndMissingFiles() {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("h.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("name,id,a,b,c,d,e\n");
        f.close();
        QList<QStringList> rows;
        // The header line is not taken as data, so the list comes back empty while the call still
        // succeeds.
        QVERIFY(ProductIdLists::readList(f.fileName(), 7, &rows));
        QVERIFY(rows.isEmpty());
        // A missing file returns false and adds nothing.
        QVERIFY(!ProductIdLists::readList(dir.filePath(QStringLiteral("missing.csv")), 7, &rows));
        QVERIFY(rows.isEmpty());
    }

    void binaryGarbageDoesNotCrash() {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("g.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray junk;
        // 4096 fixed but irregular bytes; whatever rows come out must still have exactly the field
        // count asked for.
        for (int i = 0; i < 4096; ++i)
            junk.append(static_cast<char>((i * 7919) & 0xFF));
        f.write(junk);
        f.close();
        QList<QStringList> rows;
        QVERIFY(ProductIdLists::readList(f.fileName(), 9, &rows));
        for (const QStringList& r : rows)
            QCOMPARE(r.size(), 9);
    }

    void lookups() {
        ProductIdLists::loadTransmitterIdList(dm);
        // The backtick-prefixed 8E00 is read as hexadecimal 0x8E00; an unknown name gives 0.
        QCOMPARE(ProductIdLists::transmitterProductIdByName(dm, QStringLiteral("KX-8")), 0x8E00u);
        QCOMPARE(ProductIdLists::transmitterProductIdByName(dm, QStringLiteral("none")), 0u);
        QCOMPARE(ProductIdLists::rfModuleName(dm, QStringLiteral("0x00010203")), QStringLiteral("高频模块A"));
        QCOMPARE(ProductIdLists::rfModuleName(dm, QStringLiteral("0X00010203")), QString()); // exact text
        QCOMPARE(ProductIdLists::rfModuleName(dm, QStringLiteral("8E01")), QString());         // type is not 3
    }

    void backtickProductIdIsFoundOnUsb() {
        ProductIdLists::loadTransmitterIdList(dm);
        VirtualTransmitter vt;
        vt.setUsbIds(0x284E, 0x8E00);
        // The lookup reads the ids from the installed HID transport. The instance is cleared at
        // the end because vt is a local object.
        HidTransport::setInstance(&vt);
        QCOMPARE(ProductIdLists::attachedTransmitterRow(dm), 0);
        vt.setUsbIds(0x284E, 0x8E0A);
        QCOMPARE(dm->transmitterIdList.at(ProductIdLists::attachedTransmitterRow(dm)).at(0),
                 QStringLiteral("遥控器十号"));
        // A row with product id 0 must not claim every product of the vendor.
        dm->transmitterIdList.prepend(QStringList{QStringLiteral("zero"), QStringLiteral("0000"), {}, {}, {}, {}, {}});
        // Both rows are placed first, so a loose match on a zero id or on the last four digits of
        // 18E0A would be returned before the real row.
        dm->transmitterIdList.prepend(QStringList{QStringLiteral("wide"), QStringLiteral("18E0A"), {}, {}, {}, {}, {}});
        QCOMPARE(dm->transmitterIdList.at(ProductIdLists::attachedTransmitterRow(dm)).at(0),
                 QStringLiteral("遥控器十号"));
        vt.unplug();
        // With nothing plugged in, no row matches and the result is -1.
        QCOMPARE(ProductIdLists::attachedTransmitterRow(dm), -1);
        HidTransport::setInstance(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestProductIdLists)
#include "tst_productidlists.moc"
