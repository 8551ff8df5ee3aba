#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "net/ZeptFtpTools.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestContentCatalogues : public QObject {
    Q_OBJECT
    DataManager* dm = DataManager::instance();
    QTemporaryDir root;

    void copyFixtures(const QStringList& names) {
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
        QVERIFY(dm->faqEntries.at(1).child.isEmpty());
    }

    void englishFlagReadsOnlyEnglishFiles() {
        copyFixtures({QStringLiteral("Promotion-EN.ini"), QStringLiteral("FAQ-EN.ini"),
                      QStringLiteral("Promotion-CN.ini"), QStringLiteral("FAQ-CN.ini")});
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

    void loadAppendsAndOnlineEndsWithDownloadFinished() {
        copyFixtures(allFixtures());
        QFile model(dm->fileDirectory + QStringLiteral("ModelInPut.txt"));
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write("KX-8:KX-8,KX-12;\n");
        model.close();
        QSignalSpy finished(ZeptFtpTools::instance(), &ZeptFtpTools::DownloadFinished);
        ContentCatalogues::loadCatalogues(false, dm);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QVERIFY(QDir(dm->systemDirectory).exists());
        QCOMPARE(dm->modelInputList.size(), 1);
        QCOMPARE(dm->modelInputList.at(0).values, (QStringList{QStringLiteral("KX-8"), QStringLiteral("KX-12")}));
        ContentCatalogues::loadCatalogues(true, dm);
        QCOMPARE(dm->mainPictures.size(), 6);
        QCOMPARE(dm->productTypes.size(), 4);
        QCOMPARE(finished.size(), 1);
    }

    void slideShowListsOnlyFetchablePictures() {
        copyFixtures(allFixtures());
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
        for (const QString& p : paths)
            QVERIFY2(p.startsWith(dm->systemDirectory) && !p.contains(QLatin1String("..")), qPrintable(p));
    }
};

QTEST_GUILESS_MAIN(TestContentCatalogues)
#include "tst_contentcatalogues.moc"
