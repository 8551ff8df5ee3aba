/*
 * Checks how ContentCatalogues reads the INI catalogues in DataManager's file directory into the
 * shared DataManager instance. It covers system and maintenance keys, promotion and FAQ lists, the
 * English variants and the slide-show download list. init runs before every test and resets the
 * instance. It also empties the temporary root, points fileDirectory at a fresh File/
 * subdirectory, and points systemDirectory at System/, which it does not create. Fixtures are
 * copied from the test data, or written inline when a test needs odd content such as huge counts.
 */
#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "data/IniCatalogue.h"
#include "net/ZeptFtpTools.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestContentCatalogues : public QObject {
    Q_OBJECT
    DataManager* dm = DataManager::instance();
    // init deletes this directory and recreates it with a File subdirectory, so no file carries
    // over between tests.
    QTemporaryDir root;

    void copyFixtures(const QStringList& names) {
        // QFile::copy fails when the target exists, which the cleanup in init prevents.
        for (const QString& n : names)
            QVERIFY(QFile::copy(TestSupport::dataDir() + QStringLiteral("/content/") + n, dm->fileDirectory + n));
    }
    static QStringList allFixtures() {
        return {QStringLiteral("SystemFile.ini"), QStringLiteral("Maintenance.ini"), QStringLiteral("Promotion-CN.ini"),
                QStringLiteral("Promotion-EN.ini"), QStringLiteral("FAQ-CN.ini"), QStringLiteral("FAQ-EN.ini")};
    }

private slots:
    void init() {
        dm->reset();
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path() + QStringLiteral("/File"));
        // Both paths end in '/' because file names are appended to them directly.
        dm->fileDirectory = root.path() + QStringLiteral("/File/");
        dm->systemDirectory = root.path() + QStringLiteral("/System/");
    }

    void readsSystemAndMaintenanceKeys() {
        copyFixtures(allFixtures());
        ContentCatalogues::loadCatalogues(true, dm);
        QCOMPARE(dm->softwareNum, QStringLiteral("V3.4.0"));
        QCOMPARE(dm->softwarePath, QStringLiteral("http://127.0.0.1:1/installer/Setup-V3.4.0.exe"));
        QCOMPARE(dm->softwareTips, QStringLiteral("修复问题,提升速度"));
        QCOMPARE(dm->lookSNFile, QStringLiteral("SerialNumberHelp.png"));
        QCOMPARE(dm->serviceFile, QString()); // ".." is no file name
        QCOMPARE(dm->emailSendUser, QStringLiteral("service@korvex.example"));
        QCOMPARE(dm->emailSendPwd, QStringLiteral("mail-secret-1"));
        QCOMPARE(dm->emailGetUsers, (QStringList{QStringLiteral("售后一"), QStringLiteral("售后二")}));
        // A missing key inside the count keeps the lists aligned with an empty text.
        QCOMPARE(dm->emailGetMails,
                 (QStringList{QStringLiteral("a@korvex.example"), QString(), QStringLiteral("c@korvex.example")}));
        QCOMPARE(dm->productTypes, (QStringList{QStringLiteral("遥控器"), QStringLiteral("接收机")}));
        QCOMPARE(dm->productQuestions, QStringList{QStringLiteral("无法开机")});
        QVERIFY(dm->productReasons.isEmpty()); // count 0 reads nothing
        QCOMPARE(dm->productMails, QStringList{QStringLiteral("product@korvex.example")});
    }

    void readsPromotionInChinese() {
        copyFixtures(allFixtures());
        ContentCatalogues::loadCatalogues(true, dm);
        QCOMPARE(dm->mainPictures.size(), 3);
        QCOMPARE(dm->mainPictures.at(1).name, QStringLiteral("第二张"));
        QCOMPARE(dm->mainPictures.at(1).path, QStringLiteral("slide2.png"));
        QCOMPARE(dm->mainInformation, QStringLiteral("欢迎使用"));
        QCOMPARE(dm->mainDevices.size(), 6);
        QList<int> pages;
        for (const LinkEntry& e : dm->mainDevices)
            pages << e.page;
        QCOMPARE(pages, (QList<int>{1, 1, 1, 1, 1, 2}));
        QCOMPARE(dm->mainDevices.at(5).http, QStringLiteral("http://127.0.0.1:1/d6"));
        QCOMPARE(dm->mainVideos.size(), 1);
        QCOMPARE(dm->contactTitle, QStringLiteral("联系我们"));
        QCOMPARE(dm->contactContent, QStringLiteral("电话,邮箱"));
        QCOMPARE(dm->contactLeftNum, 2);
        // The left list holds contactLeftNum entries, with an empty text for an entry the file
        // lacks.
        QCOMPARE(dm->contactLeft, (QStringList{QStringLiteral("左一"), QString()}));
        QCOMPARE(dm->contactRightNum, 1);
        QCOMPARE(dm->contactCodes.size(), 5);
        QCOMPARE(dm->contactPhotos.size(), 3);
        QCOMPARE(dm->contactPhotos.at(2).file, QStringLiteral("photo3.png"));
        QCOMPARE(dm->contactCodes.at(1).file, QString()); // "../code2.png" refused
        QCOMPARE(dm->faqEntries.size(), 2);
        QCOMPARE(dm->faqEntries.at(0).root, QStringLiteral("连接"));
        QCOMPARE(dm->faqEntries.at(0).child, (QStringList{QStringLiteral("无法连接？"), QStringLiteral("驱动？")}));
        QCOMPARE(dm->faqEntries.at(0).content.at(0), QStringLiteral("检查数据线,重新插拔"));
        // The second topic has no questions, so its child list is empty.
        QVERIFY(dm->faqEntries.at(1).child.isEmpty());
    }

    // Nested and flat counts together read no more entries than the file
    // holds keys for, plus the allowance for absent ones.
    void countsAreBoundedByTheKeysPresent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        // A nine-digit index in a key must not make the reader walk up to it.
        QTest::newRow("topic and questions with a nine-digit index")
            << QStringLiteral("FAQ-CN.ini")
            << QByteArray("[TreeInfo]\nnum=999999999\n[TreeInfo1]\nnum=999999999\n[x]\nk999999999=\n");
        // 3000 topics claiming 3000 questions each ask for 9,000,000 entries from a file with 3001
        // '=' signs. The check below holds the total to 3001 plus the allowance.
        QByteArray grid("[TreeInfo]\nnum=3000\n");
        for (int i = 1; i <= 3000; ++i)
            grid += "[TreeInfo" + QByteArray::number(i) + "]\nnum=3000\n";
        QTest::newRow("3000 topics claim 3000 questions each") << QStringLiteral("FAQ-CN.ini") << grid;
        QTest::newRow("full-width question index")
            << QStringLiteral("FAQ-CN.ini")
            << QByteArray("[TreeInfo]\nnum=1\n[TreeInfo1]\nnum=2000000000\nchild\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9=q\n");
        QTest::newRow("mail lists") << QStringLiteral("Maintenance.ini")
                                    << QByteArray("[Email]\nnum=2147483647\nnumber=999999999\ngetMail999999999=x\n"
                                                  "[ProductTypeRe]\nnum=999999999\nstring2147483647=y\n");
        QTest::newRow("promotion lists")
            << QStringLiteral("Promotion-CN.ini")
            << QByteArray("[MainPictureSet]\nnum=999999999\n[MainDeviceSet]\nnum=999999999\n"
                          "[ContactUsSetLeft]\nnum=999999999\n[ContactUsSetLeft999999999]\ncontent=z\n");
    }
    void countsAreBoundedByTheKeysPresent() {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QVERIFY(TestSupport::writeFile(dm->fileDirectory + name, file));
        QElapsedTimer t;
        t.start();
        ContentCatalogues::loadCatalogues(true, dm);
        // Every list these rows can fill is summed, FAQ questions included, and compared with the
        // number of keys, counted as '=' signs.
        qint64 items = dm->faqEntries.size() + dm->emailGetUsers.size() + dm->emailGetMails.size() +
                       dm->productTypes.size() + dm->mainPictures.size() + dm->mainDevices.size() +
                       dm->contactLeft.size();
        for (const FaqEntry& e : dm->faqEntries) {
            // Questions and answers stay paired: each topic has as many content entries as child
            // entries.
            QCOMPARE(e.content.size(), e.child.size());
            items += e.child.size();
        }
        QVERIFY2(items <= file.count('=') + IniCatalogue::AbsentItemAllowance, qPrintable(QString::number(items)));
        // The reported count must match what was actually read, not the count the file claims.
        QCOMPARE(dm->contactLeftNum, dm->contactLeft.size());
        // The three-second limit means a count such as 999999999 cannot be walked entry by entry.
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
    }

    // Topics and questions the file holds are all read, in place, with
    // absent ones as empty texts.
    void faqKeepsQuestionsInPlace() {
        // The second section name and its keys differ in letter case from the first, and the first
        // topic's numbering has gaps.
        QVERIFY(TestSupport::writeFile(dm->fileDirectory + QStringLiteral("FAQ-CN.ini"),
                                       "\xEF\xBB\xBF[TreeInfo]\nnum=2\n[TreeInfo1]\nroot=r\nnum=3\nchild3=c\n"
                                       "Content1=a\n[treeinfo2]\nNUM=1\nCHILD1=d\n"));
        ContentCatalogues::loadFaq(dm);
        QCOMPARE(dm->faqEntries.size(), 2);
        QCOMPARE(dm->faqEntries.at(0).root, QStringLiteral("r"));
        // num=3 with only child3 gives two empty questions and then c. Content1 gives a and then
        // two empty answers, so both lists have three entries.
        QCOMPARE(dm->faqEntries.at(0).child, (QStringList{QString(), QString(), QStringLiteral("c")}));
        QCOMPARE(dm->faqEntries.at(0).content, (QStringList{QStringLiteral("a"), QString(), QString()}));
        QCOMPARE(dm->faqEntries.at(1).child, QStringList{QStringLiteral("d")});
    }

    void englishFlagReadsOnlyEnglishFiles() {
        copyFixtures({QStringLiteral("Promotion-EN.ini"), QStringLiteral("FAQ-EN.ini"),
                      QStringLiteral("Promotion-CN.ini"), QStringLiteral("FAQ-CN.ini")});
        // With english set, only the EN files are read, although the CN files sit beside them.
        dm->english = true;
        ContentCatalogues::loadCatalogues(true, dm);
        QCOMPARE(dm->mainPictures.size(), 1);
        QCOMPARE(dm->mainPictures.at(0).name, QStringLiteral("English slide"));
        QCOMPARE(dm->mainInformation, QStringLiteral("Welcome"));
        QCOMPARE(dm->faqEntries.size(), 1);
        QCOMPARE(dm->faqEntries.at(0).root, QStringLiteral("Connection"));
        QVERIFY(dm->mainDevices.isEmpty());
    }

    void missingFilesLeaveTheStoreEmpty() {
        ContentCatalogues::loadCatalogues(true, dm);
        QVERIFY(dm->softwareNum.isEmpty());
        QVERIFY(dm->mainPictures.isEmpty());
        QVERIFY(dm->faqEntries.isEmpty());
        // The contact entries have no count key: always five and three.
        QCOMPARE(dm->contactCodes.size(), 5);
        QCOMPARE(dm->contactPhotos.size(), 3);
        QVERIFY(dm->modelInputList.isEmpty());
    }

    // A second load (offline mode, then a login) must not double any list.
    void loadReplacesAndOnlineEndsWithDownloadFinished() {
        copyFixtures(allFixtures());
        QFile model(dm->fileDirectory + QStringLiteral("ModelInPut.txt"));
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write("KX-8:KX-8,KX-12;\n");
        model.close();
        QSignalSpy finished(ZeptFtpTools::instance(), &ZeptFtpTools::DownloadFinished);
        // With false, the load emits DownloadFinished once, with 0, and creates the system
        // directory that init left absent.
        ContentCatalogues::loadCatalogues(false, dm);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QVERIFY(QDir(dm->systemDirectory).exists());
        QCOMPARE(dm->modelInputList.size(), 1);
        // The line KX-8:KX-8,KX-12; gives one entry whose values are the names after the colon.
        QCOMPARE(dm->modelInputList.at(0).values, (QStringList{QStringLiteral("KX-8"), QStringLiteral("KX-12")}));
        const int pictures = dm->mainPictures.size();
        const int types = dm->productTypes.size();
        const int faq = dm->faqEntries.size();
        const int codes = dm->contactCodes.size();
        QVERIFY(pictures > 0 && types > 0 && faq > 0);
        // The second load, with true, must replace each list rather than append to it, and emits
        // no further DownloadFinished.
        ContentCatalogues::loadCatalogues(true, dm);
        QCOMPARE(dm->mainPictures.size(), pictures);
        QCOMPARE(dm->productTypes.size(), types);
        QCOMPARE(dm->faqEntries.size(), faq);
        QCOMPARE(dm->contactCodes.size(), codes);
        QCOMPARE(dm->modelInputList.size(), 1);
        QCOMPARE(finished.size(), 1);
    }

    void slideShowListsOnlyFetchablePictures() {
        copyFixtures(allFixtures());
        // No loadCatalogues call comes first; the list is built from the copied catalogue files.
        const DownloadItemList items = ContentCatalogues::slideShowDownloads(dm);
        QStringList urls, paths;
        for (const DownloadItem& i : items) {
            urls << i.url;
            paths << i.savePath;
        }
        // Slide 2 has a bare file name as its address; code 2 has an unsafe
        // file name, code 3 none; the third photo is never fetched. The
        // serial-number picture of the maintenance catalogue comes last; its
        // service document's address ends in ".." and is refused.
        QCOMPARE(urls, (QStringList{QStringLiteral("http://127.0.0.1:1/pictures/slide1.png"),
                                    QStringLiteral("http://127.0.0.1:1/pictures/slide3.png"),
                                    QStringLiteral("http://127.0.0.1:1/pictures/code1.png"),
                                    QStringLiteral("http://127.0.0.1:1/pictures/photo1.png"),
                                    QStringLiteral("http://127.0.0.1:1/pictures/SerialNumberHelp.png")}));
        QCOMPARE(paths.last(), dm->systemDirectory + QStringLiteral("SerialNumberHelp.png"));
        QCOMPARE(paths.at(0), dm->systemDirectory + QStringLiteral("slide1.png"));
        QCOMPARE(items.at(0).name, QStringLiteral("第一张"));
        QCOMPARE(items.at(0).link, QStringLiteral("http://127.0.0.1:1/docs/one.pdf"));
        // Every save path lies in the system directory and holds no '..', so no fetched file lands
        // outside it.
        for (const QString& p : paths)
            QVERIFY2(p.startsWith(dm->systemDirectory) && !p.contains(QLatin1String("..")), qPrintable(p));
    }
};

QTEST_GUILESS_MAIN(TestContentCatalogues)
#include "tst_contentcatalogues.moc"
