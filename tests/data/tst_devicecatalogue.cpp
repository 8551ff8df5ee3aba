#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"
#include "data/IniCatalogue.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::catalogueFile;

class TestDeviceCatalogue : public QObject {
    Q_OBJECT
    DataManager* dm = DataManager::instance();

private slots:
    void init() {
        dm->reset();
        dm->systemDirectory = QStringLiteral("/data/System/");
        dm->fileDirectory = QStringLiteral("/data/File/");
    }

    void readsDirectAndIndirectDevicesFromGb2312() {
        DeviceCatalogue::loadDeviceCatalogue(dm, catalogueFile(QStringLiteral("OnlineDevice.ini")));
        QCOMPARE(dm->directDevices.size(), 10);
        const DirectDeviceEntry& kx8 = dm->directDevices.at(0);
        QCOMPARE(kx8.name, QStringLiteral("KX-8"));
        QCOMPARE(kx8.bin.size(), 2);
        QCOMPARE(kx8.tips.at(0), QStringLiteral("第一版，修复遥控器问题"));
        // A quoted value with an ASCII comma stays one text.
        QCOMPARE(kx8.tips.at(1), QStringLiteral("第二版, 含外部闪存"));
        QCOMPARE(kx8.falsh, (QStringList{QString(), QStringLiteral("http://127.0.0.1:1/fw/KX8_v2_ext.bin")}));
        QCOMPARE(kx8.help.at(0), QString());
        // A release count of 0 yields an entry without releases.
        QCOMPARE(dm->directDevices.at(1).name, QStringLiteral("KX-12"));
        QVERIFY(dm->directDevices.at(1).bin.isEmpty());
        // The tenth device comes from keys beginning with Direct10/.
        QCOMPARE(dm->directDevices.at(9).name, QStringLiteral("遥控器十号"));
        QCOMPARE(dm->directDevices.at(9).bin, QStringList{QStringLiteral("ten_fw.bin")});
        for (const DirectDeviceEntry& e : dm->directDevices) {
            const int n = e.bin.size();
            QVERIFY(e.tips.size() == n && e.down.size() == n && e.help.size() == n && e.falsh.size() == n);
        }
        QCOMPARE(dm->indirectDevices.size(), 2);
        QCOMPARE(dm->indirectDevices.at(0).ver, (QStringList{QStringLiteral("1.1"), QStringLiteral("1.2")}));
        QCOMPARE(dm->indirectDevices.at(0).tips.at(1), QStringLiteral("接收机二"));
    }

    void missingFileLeavesListsEmpty() {
        DeviceCatalogue::loadDeviceCatalogue(dm, QStringLiteral("/nonexistent/OnlineDevice.ini"));
        QVERIFY(dm->directDevices.isEmpty());
        QVERIFY(dm->indirectDevices.isEmpty());
        QVERIFY(DeviceCatalogue::devicePictureDownloads(dm, QStringLiteral("/nonexistent/x.ini")).isEmpty());
    }

    void hostileCountsNeitherHangNorExhaustMemory() {
        QElapsedTimer t;
        t.start();
        DeviceCatalogue::loadDeviceCatalogue(dm, catalogueFile(QStringLiteral("OnlineDevice-hostile.ini")));
        QVERIFY2(t.elapsed() < 5000, "hostile counts must be cut down");
        // Direct/num 2000000000 is cut to a bound near the file's own size.
        QVERIFY(dm->directDevices.size() >= 2);
        QVERIFY(dm->directDevices.size() <= 2 + 1000);
        QCOMPARE(dm->directDevices.at(0).name, QStringLiteral("A"));
        QVERIFY(dm->directDevices.at(0).bin.isEmpty()); // negative count
        QVERIFY(dm->directDevices.at(1).bin.isEmpty()); // not a number
        QVERIFY(dm->indirectDevices.isEmpty());         // "zz"
    }

    void pictureDownloads() {
        const DownloadItemList items =
            DeviceCatalogue::devicePictureDownloads(dm, catalogueFile(QStringLiteral("OnlineDevice.ini")));
        QStringList urls, paths;
        for (const DownloadItem& d : items) {
            urls << d.url;
            paths << d.savePath;
            QVERIFY(d.name.isEmpty() && d.link.isEmpty());
        }
        // SettingFile/Direct first; bare file names (side.png, kx12.png) produce nothing.
        QCOMPARE(urls, (QStringList{QStringLiteral("http://127.0.0.1:1/pics/direct.png"),
                                    QStringLiteral("http://127.0.0.1:1/pics/c.png"),
                                    QStringLiteral("http://127.0.0.1:1/pics/ten.png")}));
        QCOMPARE(paths.at(1), QStringLiteral("/data/System/c.png"));
    }

    void hostilePictureNamesAreRefused() {
        const DownloadItemList items = DeviceCatalogue::devicePictureDownloads(
            dm, catalogueFile(QStringLiteral("OnlineDevice-hostile.ini")));
        for (const DownloadItem& d : items)
            QVERIFY2(d.savePath.startsWith(dm->systemDirectory) && !d.savePath.contains(QLatin1String("..")),
                     qPrintable(d.savePath));
        // ".../.." and an empty last segment are refused; "etc.png" is a plain name.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0).savePath, QStringLiteral("/data/System/etc.png"));
    }

    // The reader follows the settings library's INI syntax: compare with it.
    void iniSyntaxMatchesTheSettingsLibrary_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("plain") << QByteArray("abc");
        QTest::newRow("trailing blanks") << QByteArray("abc   ");
        QTest::newRow("comma list") << QByteArray("a, b ,c");
        QTest::newRow("quoted comma") << QByteArray("\"a, b\"");
        QTest::newRow("quoted blanks kept") << QByteArray("\"  a  \"");
        QTest::newRow("escapes") << QByteArray("a\\tb\\\\c\\\"d");
        QTest::newRow("hex and octal") << QByteArray("\\x41\\101z");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("gb2312") << QByteArray("\xD6\xD0\xCE\xC4, \xB2\xE2\xCA\xD4");
        QTest::newRow("comment") << QByteArray("abc ; comment");
        QTest::newRow("quoted semicolon") << QByteArray("\"a;b\" ; c");
        QTest::newRow("url with semicolon") << QByteArray("http://x/a;b.png");
        QTest::newRow("continued line") << QByteArray("x\\\r\ny");
        QTest::newRow("escaped backslash at end") << QByteArray("a\\\\");
        QTest::newRow("full-width space kept") << QByteArray("v\xA1\xA1");
    }
    void iniSyntaxMatchesTheSettingsLibrary() {
        QFETCH(QByteArray, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[G]\r\nk=" + value + "\r\n");
        f.close();
        QSettings reference(path, QSettings::IniFormat);
        reference.setIniCodec("GB2312");
        const QVariant v = reference.value(QStringLiteral("G/k"));
        const QString expected =
            v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
        QCOMPARE(IniCatalogue(path).text(QStringLiteral("G/k")), expected);
    }

    void releaseDisplayName_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("shown");
        QTest::newRow("url") << "http://h/fw/KX8_v2.bin" << "KX8_v2";
        QTest::newRow("bare") << "m3.bin" << "m3";
        QTest::newRow("every .bin") << "a.bin.bin.bak" << "a.bak";
        QTest::newRow("no slash") << "" << "";
    }
    void releaseDisplayName() {
        QFETCH(QString, image);
        QFETCH(QString, shown);
        QCOMPARE(DeviceCatalogue::releaseDisplayName(image), shown);
    }

    void transmitterReleaseWithAndWithoutExternalImage() {
        DeviceCatalogue::loadDeviceCatalogue(dm, catalogueFile(QStringLiteral("OnlineDevice.ini")));
        dm->currentDeviceName = QStringLiteral("KX-8");
        QVERIFY(DeviceCatalogue::selectTransmitterRelease(dm, QStringLiteral("KX8_v1")));
        QCOMPARE(dm->transmitterImageFiles, QStringList{QStringLiteral("http://127.0.0.1:1/fw/KX8_v1.bin")});
        QCOMPARE(dm->presentedDown, QStringLiteral("http://127.0.0.1:1/doc/kx8-v1.pdf"));
        QVERIFY(DeviceCatalogue::selectTransmitterRelease(dm, QStringLiteral("KX8_v2/n")));
        QCOMPARE(dm->transmitterImageFiles, (QStringList{QStringLiteral("http://127.0.0.1:1/fw/KX8_v2.bin"),
                                                          QStringLiteral("http://127.0.0.1:1/fw/KX8_v2_ext.bin")}));
        // Nothing matches: the previous choice stays, but no release texts are shown.
        dm->presentedTips = QStringLiteral("old");
        QVERIFY(!DeviceCatalogue::selectTransmitterRelease(dm, QStringLiteral("nope")));
        QCOMPARE(dm->transmitterImageFiles.size(), 2);
        QVERIFY(dm->presentedTips.isEmpty() && dm->presentedDown.isEmpty() && dm->presentedHelp.isEmpty());
        // Another device's releases are never chosen.
        dm->currentDeviceName = QStringLiteral("KX-12");
        QVERIFY(!DeviceCatalogue::selectTransmitterRelease(dm, QStringLiteral("KX8_v1")));
    }

    void receiverReleaseLastMatchWins() {
        DeviceCatalogue::loadDeviceCatalogue(dm, catalogueFile(QStringLiteral("OnlineDevice.ini")));
        QVERIFY(DeviceCatalogue::selectReceiverRelease(dm, QStringLiteral("RX-6"), QStringLiteral("fw_v1")));
        QCOMPARE(dm->selectedReceiverImage, QStringLiteral("fw/fw_v1.bin.bak"));
        QCOMPARE(dm->selectedReceiverVersion, QStringLiteral("1.2"));
        QCOMPARE(dm->selectedReceiverName, QStringLiteral("RX-6"));
        QCOMPARE(dm->receiverImageFiles, QStringList{QStringLiteral("fw/fw_v1.bin.bak")});
        QCOMPARE(dm->presentedTips, QStringLiteral("接收机二"));
        QVERIFY(!DeviceCatalogue::selectReceiverRelease(dm, QStringLiteral("RX-8"), QStringLiteral("fw_v1")));
        QCOMPARE(dm->selectedReceiverName, QStringLiteral("RX-6"));
    }

    void currentTransmitterListsTakeTheLastEntryOfThatName() {
        DeviceCatalogue::loadDeviceCatalogue(dm, catalogueFile(QStringLiteral("OnlineDevice.ini")));
        DirectDeviceEntry dup;
        dup.name = QStringLiteral("KX-8");
        dup.bin << QStringLiteral("late.bin");
        dup.falsh << QString();
        dup.down << QString();
        dup.help << QString();
        dup.tips << QString();
        dm->directDevices.append(dup);
        DeviceCatalogue::takeCurrentTransmitter(dm, QStringLiteral("KX-8"));
        QCOMPARE(dm->currentTransmitterImages, QStringList{QStringLiteral("late.bin")});
        // A model missing from the catalogue offers no firmware, not the previous model's.
        DeviceCatalogue::takeCurrentTransmitter(dm, QStringLiteral("not in the catalogue"));
        QVERIFY(dm->currentTransmitterImages.isEmpty());
        QVERIFY(dm->currentTransmitterFlashImages.isEmpty() && dm->currentTransmitterDown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeviceCatalogue)
#include "tst_devicecatalogue.moc"
