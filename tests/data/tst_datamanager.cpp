/*
 * Checks the DataManager singleton's directory tree and its INI settings file inside a temporary
 * folder that stands in for the documents location. Before each test, init resets the singleton,
 * empties that folder and points the platform's documents override at it, so initDirectories
 * always starts from nothing. The tests then read back the directory fields, the settings file and
 * the state left by reset. cleanupTestCase clears the override once all tests have run.
 */
#include "data/DataManager.h"
#include "platform/Platform.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestDataManager : public QObject {
    Q_OBJECT
    DataManager* dm = DataManager::instance();
    // Lives as long as the test object and is emptied, not replaced, before each test, so every
    // path below shares this one root.
    QTemporaryDir root;

private slots:
    // The singleton outlives each test, so both its fields and the folder are cleared here;
    // removeRecursively deletes the root itself, which is why mkpath follows.
    void init() {
        dm->reset();
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        Platform::setDocumentsOverride(root.path());
    }
    void cleanupTestCase() { Platform::setDocumentsOverride(QString()); }

    // Each row pairs the server flag with the folder it must use and the folder that must stay
    // absent: false uses SEVER A, true uses SEVER B.
    void treeFollowsTheServerFlag_data() {
        QTest::addColumn<bool>("secondary");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("other");
        QTest::newRow("primary") << false << "SEVER A" << "SEVER B";
        QTest::newRow("secondary") << true << "SEVER B" << "SEVER A";
    }
    void treeFollowsTheServerFlag() {
        QFETCH(bool, secondary);
        QFETCH(QString, used);
        QFETCH(QString, other);
        dm->initDirectories(secondary);
        const QString base = root.path() + QStringLiteral("/Korvex Assistant Files/") + used;
        QCOMPARE(dm->fileDirectory, base + QStringLiteral("/File/"));
        QCOMPARE(dm->logDirectory, base + QStringLiteral("/Log/"));
        QCOMPARE(dm->systemDirectory, base + QStringLiteral("/System/"));
        for (const QString& d : {dm->fileDirectory, dm->logDirectory, dm->systemDirectory})
            QVERIFY(QDir(d).exists());
        // Only the chosen server's folder may be created; finding the other one would mean both
        // trees were built.
        QVERIFY(!QDir(root.path() + QStringLiteral("/Korvex Assistant Files/") + other).exists());
    }

    // A new settings file holds exactly the nine keys listed, with system/key at 1 and an empty
    // user.
    void settingsCreatedWithLoginRequired() {
        dm->initDirectories(false);
        QVERIFY(QFile::exists(dm->settingsPath()));
        QCOMPARE(dm->settingInt(QStringLiteral("system/key")), 1);
        QCOMPARE(dm->setting(QStringLiteral("system/user")), QString());
        QSettings raw(dm->settingsPath(), QSettings::IniFormat);
        QStringList keys = raw.allKeys();
        // allKeys gives no fixed order, so the keys are sorted to match the sorted expected list.
        keys.sort();
        QCOMPARE(keys, (QStringList{"system/key", "system/remarks1", "system/remarks2", "system/remarks3",
                                    "system/remarks4", "system/remarks5", "system/remarks6", "system/showPwd",
                                    "system/user"}));
        // Deleted and started again: recreated with the login required.
        dm->setSetting(QStringLiteral("system/key"), QStringLiteral("0"));
        QFile::remove(dm->settingsPath());
        dm->initDirectories(false);
        QCOMPARE(dm->settingInt(QStringLiteral("system/key")), 1);
    }

    void existingFileIsNotCompleted() {
        const QString log = root.path() + QStringLiteral("/Korvex Assistant Files/SEVER A/Log/");
        QDir().mkpath(log);
        // setting.ini in the Log folder is the file settingsPath points to for the primary server,
        // as the later reads through settingsPath show.
        QFile f(log + QStringLiteral("setting.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[system]\nkey=0\nuser=13800000000\n");
        f.close();
        dm->initDirectories(false);
        QCOMPARE(dm->settingInt(QStringLiteral("system/key")), 0);
        QCOMPARE(dm->setting(QStringLiteral("system/user")), QStringLiteral("13800000000"));
        QSettings raw(dm->settingsPath(), QSettings::IniFormat);
        // Keys missing from an existing file are not added, yet setting() still answers with an
        // empty text for them.
        QVERIFY(!raw.contains(QStringLiteral("system/remarks1")));
        QCOMPARE(dm->setting(QStringLiteral("system/remarks1")), QString());
    }

    // The user name mixes non-ASCII letters and punctuation; every stored byte must be below 0x80,
    // and setting() must still return the original text.
    void chineseUserNameRoundTrips() {
        dm->initDirectories(false);
        const QString name = QStringLiteral("张三@例子.中国");
        dm->setSetting(QStringLiteral("system/user"), name);
        // Written escaped, so the file itself stays ASCII.
        QFile f(dm->settingsPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (char c : bytes)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        QCOMPARE(dm->setting(QStringLiteral("system/user")), name);
    }

    // One field of each kind is set first, so a default value that was never touched cannot make
    // the test pass.
    void resetEmptiesEverything() {
        dm->english = true;
        dm->directDevices.append(DirectDeviceEntry{});
        dm->transmitterIdList.append(QStringList{QStringLiteral("x")});
        dm->reset();
        QVERIFY(!dm->english);
        QVERIFY(dm->directDevices.isEmpty());
        QVERIFY(dm->transmitterIdList.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDataManager)
#include "tst_datamanager.moc"
