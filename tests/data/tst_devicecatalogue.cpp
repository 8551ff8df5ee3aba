/*
 * Tests the device catalogue reader and the INI reader beneath it, using the fixture catalogue and
 * small files written on the spot. loadDeviceCatalogue fills the singleton's direct and indirect
 * device lists. devicePictureDownloads turns picture entries into download items saved under
 * systemDirectory. The select and take functions copy releases from the loaded lists into the
 * singleton's current and presented fields, so each test that selects first loads a catalogue.
 * Several tests compare the INI reader with QSettings, and others check that files with huge
 * counts cost little time and memory.
 */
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
    // Fixed directory texts rather than real folders; the picture tests compare save paths against
    // /data/System/.
    void init() {
        dm->reset();
        dm->systemDirectory = QStringLiteral("/data/System/");
        dm->fileDirectory = QStringLiteral("/data/File/");
    }

    // The fixture holds ten direct devices. The first has two releases, and each of its
    // per-release lists must hold one slot per bin entry.
    void readsDirectAndIndirectDevicesFromGb2312() {
        DeviceCatalogue::loadDeviceCatalogue(dm, catalogueFile(QStringLiteral("OnlineDevice.ini")));
        QCOMPARE(dm->directDevices.size(), 10);
        const DirectDeviceEntry& kx8 = dm->directDevices.at(0);
        QCOMPARE(kx8.name, QStringLiteral("KX-8"));
        QCOMPARE(kx8.bin.size(), 2);
        QCOMPARE(kx8.tips.at(0), QStringLiteral("第一版，修复遥控器问题"));
        // A quoted value with an ASCII comma stays one text.
        QCOMPARE(kx8.tips.at(1), QStringLiteral("第二版, 含外部闪存"));
        // The first release has no falsh entry, so its slot is an empty text, which keeps the list
        // as long as bin.
        QCOMPARE(kx8.falsh, (QStringList{QString(), QStringLiteral("http://127.0.0.1:1/fw/KX8_v2_ext.bin")}));
        QCOMPARE(kx8.help.at(0), QString());
        // A release count of 0 yields an entry without releases.
        QCOMPARE(dm->directDevices.at(1).name, QStringLiteral("KX-12"));
        QVERIFY(dm->directDevices.at(1).bin.isEmpty());
        // The tenth device comes from keys beginning with Direct10/.
        QCOMPARE(dm->directDevices.at(9).name, QStringLiteral("遥控器十号"));
        QCOMPARE(dm->directDevices.at(9).bin, QStringList{QStringLiteral("ten_fw.bin")});
        // Checked for every device: tips, down, help and falsh are as long as bin, so index i
        // means the same release in each list.
        for (const DirectDeviceEntry& e : dm->directDevices) {
            const int n = e.bin.size();
            QVERIFY(e.tips.size() == n && e.down.size() == n && e.help.size() == n && e.falsh.size() == n);
        }
        QCOMPARE(dm->indirectDevices.size(), 2);
        QCOMPARE(dm->indirectDevices.at(0).ver, (QStringList{QStringLiteral("1.1"), QStringLiteral("1.2")}));
        QCOMPARE(dm->indirectDevices.at(0).tips.at(1), QStringLiteral("接收机二"));
    }

    // A path that cannot be read is not treated as an error: both lists stay empty and no picture
    // downloads result.
    void missingFileLeavesListsEmpty() {
        DeviceCatalogue::loadDeviceCatalogue(dm, QStringLiteral("/nonexistent/OnlineDevice.ini"));
        QVERIFY(dm->directDevices.isEmpty());
        QVERIFY(dm->indirectDevices.isEmpty());
        QVERIFY(DeviceCatalogue::devicePictureDownloads(dm, QStringLiteral("/nonexistent/x.ini")).isEmpty());
    }

    // The hostile fixture names absurd counts. Loading must finish within five seconds and keep
    // only entries the file can back.
    void hostileCountsNeitherHangNorExhaustMemory() {
        QElapsedTimer t;
        t.start();
        DeviceCatalogue::loadDeviceCatalogue(dm, catalogueFile(QStringLiteral("OnlineDevice-hostile.ini")));
        QVERIFY2(t.elapsed() < 5000, "hostile counts must be cut down");
        // Direct/num 2000000000 is cut to a bound near the file's own size.
        QVERIFY(dm->directDevices.size() >= 2);
        // Upper bound: the two devices the file really describes plus the reader's allowance for
        // absent items.
        QVERIFY(dm->directDevices.size() <= 2 + IniCatalogue::AbsentItemAllowance);
        QCOMPARE(dm->directDevices.at(0).name, QStringLiteral("A"));
        QVERIFY(dm->directDevices.at(0).bin.isEmpty()); // negative count
        QVERIFY(dm->directDevices.at(1).bin.isEmpty()); // not a number
        QVERIFY(dm->indirectDevices.isEmpty());         // "zz"
    }

    // Each picture yields a DownloadItem with only url and savePath set. The save path is the
    // URL's last segment under systemDirectory, so a URL ending in c.png is saved as
    // /data/System/c.png.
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

    // Whatever names the hostile file gives, every save path must stay inside systemDirectory and
    // contain no "..".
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
    // `written` is the key as the file spells it, `asked` the key the program
    // looks up: on the platform the catalogues are written for, the settings
    // library matches keys regardless of case.
    void iniSyntaxMatchesTheSettingsLibrary_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("asked");
        // Most rows put a single value under [G] as k, with CRLF line ends, so the written and
        // asked keys are both G/k; the lambda builds such a row from the raw value bytes.
        const QString gk = QStringLiteral("G/k");
        auto value = [&](const char* row, const QByteArray& v) {
            QTest::newRow(row) << QByteArray("[G]\r\nk=" + v + "\r\n") << gk << gk;
        };
        value("plain", "abc");
        value("trailing blanks", "abc   ");
        value("comma list", "a, b ,c");
        value("quoted comma", "\"a, b\"");
        value("quoted blanks kept", "\"  a  \"");
        value("escapes", "a\\tb\\\\c\\\"d");
        value("hex and octal", "\\x41\\101z");
        value("empty", "");
        // Raw GB2312 bytes. The reference reader is set to that codec, so both readers must decode
        // them the same way.
        value("gb2312", "\xD6\xD0\xCE\xC4, \xB2\xE2\xCA\xD4");
        value("comment", "abc ; comment");
        value("quoted semicolon", "\"a;b\" ; c");
        value("url with semicolon", "http://x/a;b.png");
        // A backslash right before the line end carries the value on to the next line.
        value("continued line", "x\\\r\ny");
        value("escaped backslash at end", "a\\\\");
        value("full-width space kept", "v\xA1\xA1");
        // The rows from here on spell their own keys: a byte-order mark before a group, capitals
        // in keys and groups, a lower-case general group, and one group spelled two ways.
        QTest::newRow("byte-order mark before the first group")
            << QByteArray("\xEF\xBB\xBF[Direct]\r\nnum=3\r\n") << QStringLiteral("Direct/num")
            << QStringLiteral("Direct/num");
        QTest::newRow("byte-order mark, GB2312 value")
            << QByteArray("\xEF\xBB\xBF[G]\r\nk=\xD6\xD0\r\n") << gk << gk;
        QTest::newRow("key in capitals") << QByteArray("[Direct1]\r\nNAME=KX-8\r\n") << QStringLiteral("Direct1/NAME")
                                         << QStringLiteral("Direct1/name");
        QTest::newRow("group in capitals") << QByteArray("[TREEINFO2]\r\nChild1=q\r\n")
                                           << QStringLiteral("TREEINFO2/Child1") << QStringLiteral("TreeInfo2/child1");
        QTest::newRow("general group in lower case") << QByteArray("[general]\r\nKey=v\r\n") << QStringLiteral("Key")
                                                     << QStringLiteral("key");
        // With both [G] and [g] present, QSettings keeps the later one, so asking for G/k must
        // give b.
        QTest::newRow("last of two spellings wins")
            << QByteArray("[G]\r\nk=a\r\n[g]\r\nK=b\r\n") << QStringLiteral("g/K") << QStringLiteral("G/k");
    }
    void iniSyntaxMatchesTheSettingsLibrary() {
        QFETCH(QByteArray, file);
        QFETCH(QString, written);
        QFETCH(QString, asked);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        QVERIFY(TestSupport::writeFile(path, file));
        // QSettings with the GB2312 codec is the reference. A value that contains commas comes
        // back as a string list, so it is joined with bare commas to form the text that text()
        // must return.
        QSettings reference(path, QSettings::IniFormat);
        reference.setIniCodec("GB2312");
        const QVariant v = reference.value(written);
        const QString expected =
            v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
        QVERIFY(reference.contains(written)); // the reference itself must read the row
        QCOMPARE(IniCatalogue(path).text(asked), expected);
    }

    // A mark before a key outside any group is skipped too (the settings
    // library here would make it part of the first key's name).
    void byteOrderMarkBeforeAPlainKeyIsSkipped() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        QVERIFY(TestSupport::writeFile(path, "\xEF\xBB\xBFnum=4\r\n"));
        QCOMPARE(IniCatalogue(path).integer(QStringLiteral("num")), 4);
    }

    // However large the counts and indexes a file names, the entries read stay
    // within the keys it holds plus the allowance for absent ones.
    void countsAreBoundedByTheKeysPresent_data() {
        QTest::addColumn<QByteArray>("file");
        // Key suffixes built from fullWidthNine must not be read as a large index, however many of
        // them follow.
        const QByteArray fullWidthNine = QByteArray("\xA3\xB9").repeated(9);
        QTest::newRow("nine-digit index elsewhere") << QByteArray("[Direct]\nnum=999999999\n[x]\nk999999999=\n");
        QTest::newRow("nine-digit device") << QByteArray("[Direct]\nnum=999999999\n[Direct999999999]\nname=x\n");
        QTest::newRow("full-width digits") << QByteArray("[Direct]\nnum=999999999\n[x]\nk" + fullWidthNine + "=\n");
        // left(14) keeps seven of the two-byte units, giving a shorter run of the same characters.
        QTest::newRow("seven full-width digits")
            << QByteArray("[Direct]\nnum=2000000000\n[x]\nk" + fullWidthNine.left(14) + "=\n");
        // An index longer than any 32-bit number, together with a count at the int maximum, must
        // not yield more entries than the keys present allow.
        QTest::newRow("ten-digit index") << QByteArray("[indirect]\nnum=2147483647\n[x]\nk4294967299=\n");
        QTest::newRow("releases of one device")
            << QByteArray("[Direct]\nnum=1\n[Direct1]\nnum=999999999\nbin999999999=x\n");
        // Here the file has 2001 '=' signs, and 2000 devices already count against them, so all
        // the devices' releases together may add at most one plus the allowance; the allowance
        // cannot be spent once per device.
        QByteArray many("[Direct]\nnum=2000\n");
        for (int i = 1; i <= 2000; ++i)
            many += "[Direct" + QByteArray::number(i) + "]\nnum=2000000000\n";
        QTest::newRow("every device claims a billion releases") << many;
    }
    void countsAreBoundedByTheKeysPresent() {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("OnlineDevice.ini"));
        QVERIFY(TestSupport::writeFile(path, file));
        QElapsedTimer t;
        t.start();
        DeviceCatalogue::loadDeviceCatalogue(dm, path);
        qint64 items = dm->directDevices.size() + dm->indirectDevices.size();
        for (const DirectDeviceEntry& e : dm->directDevices) {
            items += e.bin.size();
            QVERIFY(e.tips.size() == e.bin.size() && e.falsh.size() == e.bin.size());
        }
        for (const IndirectDeviceEntry& e : dm->indirectDevices)
            items += e.bin.size();
        // Each '=' marks one key written in the file, whatever its group, so this counts every key
        // the file can back.
        const qint64 keys = file.count('=');
        QVERIFY2(items <= keys + IniCatalogue::AbsentItemAllowance, qPrintable(QString::number(items)));
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        // None of these files names a picture, so no download items come back.
        QCOMPARE(DeviceCatalogue::devicePictureDownloads(dm, path).size(), 0);
    }

    // Counts the file backs keep every item, absent ones as empty texts, so
    // that the lists of one entry stay parallel.
    void absentItemsKeepTheListsAligned() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("OnlineDevice.ini"));
        // Direct1 claims four releases but writes only bin1 and tips4. Direct2 has no group at
        // all. indirect1 writes its count as NUM in capitals.
        QVERIFY(TestSupport::writeFile(path, "[Direct]\nnum=3\n[Direct1]\nname=A\nnum=4\nbin1=a\ntips4=t\n"
                                             "[Direct3]\nname=C\n[indirect]\nnum=1\n[indirect1]\nNUM=2\nver2=v\n"));
        DeviceCatalogue::loadDeviceCatalogue(dm, path);
        QCOMPARE(dm->directDevices.size(), 3);
        const DirectDeviceEntry& a = dm->directDevices.at(0);
        // Slots two to four of bin and one to three of tips are filled with empty texts, so both
        // lists keep length four.
        QCOMPARE(a.bin, (QStringList{QStringLiteral("a"), QString(), QString(), QString()}));
        QCOMPARE(a.tips, (QStringList{QString(), QString(), QString(), QStringLiteral("t")}));
        QCOMPARE(a.falsh.size(), 4);
        // Direct/num=3 counts Direct2 even though its group is absent, so Direct2 becomes an entry
        // with an empty name.
        QVERIFY(dm->directDevices.at(1).name.isEmpty());
        QCOMPARE(dm->directDevices.at(2).name, QStringLiteral("C"));
        QCOMPARE(dm->indirectDevices.size(), 1);
        // NUM=2 is found despite the capitals, which gives two ver slots with only the second
        // filled.
        QCOMPARE(dm->indirectDevices.at(0).ver, (QStringList{QString(), QStringLiteral("v")}));
    }

    // The shown name drops everything up to the last slash and every ".bin" wherever it occurs:
    // a.bin.bin.bak gives a.bak, and m3.bin gives m3.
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

    // Releases are looked up among currentDeviceName's entries. KX8_v1 has no falsh image, so it
    // yields one file. The text KX8_v2/n still selects KX8_v2, which brings both of its images.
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

    // The test expects the last matching RX-6 release to be taken: image fw/fw_v1.bin.bak, version
    // 1.2, and the second release's tips.
    void receiverReleaseLastMatchWins() {
        DeviceCatalogue::loadDeviceCatalogue(dm, catalogueFile(QStringLiteral("OnlineDevice.ini")));
        QVERIFY(DeviceCatalogue::selectReceiverRelease(dm, QStringLiteral("RX-6"), QStringLiteral("fw_v1")));
        QCOMPARE(dm->selectedReceiverImage, QStringLiteral("fw/fw_v1.bin.bak"));
        QCOMPARE(dm->selectedReceiverVersion, QStringLiteral("1.2"));
        QCOMPARE(dm->selectedReceiverName, QStringLiteral("RX-6"));
        QCOMPARE(dm->receiverImageFiles, QStringList{QStringLiteral("fw/fw_v1.bin.bak")});
        QCOMPARE(dm->presentedTips, QStringLiteral("接收机二"));
        // An unknown receiver model makes the call fail and leaves the earlier selection in place.
        QVERIFY(!DeviceCatalogue::selectReceiverRelease(dm, QStringLiteral("RX-8"), QStringLiteral("fw_v1")));
        QCOMPARE(dm->selectedReceiverName, QStringLiteral("RX-6"));
    }

    // A second KX-8 entry, appended with one release and its lists filled in parallel as the
    // loader would fill them, must win over the catalogue's own KX-8.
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
