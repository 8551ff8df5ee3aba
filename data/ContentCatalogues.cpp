/*
 * Reads the INI catalogues in fileDirectory into the DataManager's lists, and builds the list of
 * pictures and documents to download into systemDirectory. loadCatalogues empties the lists, then
 * runs the loaders in a fixed order, and the language flag picks the CN or EN promotion and FAQ
 * files. Counted sections go through IniCatalogue::count with the key prefixes of their items. A
 * catalogue value that becomes a local file name passes bareName or SafeFileName::join first. Only
 * an online load creates a missing systemDirectory and emits cataloguesLoaded.
 */
#include "data/ContentCatalogues.h"

#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"
#include "data/IniCatalogue.h"
#include "data/ModelInputTable.h"
#include "net/SafeFileName.h"

#include <QDebug>
#include <QDir>

namespace {
// A catalogue value that becomes a local file name must be a bare name; an
// unsafe one is stored empty so that no page builds a path from it.
QString bareName(const QString& name, const char* what) {
    // An empty name passes unchanged; a rejected one is logged together with the catalogue key it
    // came from.
    if (name.isEmpty() || SafeFileName::isSafe(name))
        return name;
    qWarning().noquote() << "refused unsafe catalogue file name" << what << ":" << name;
    return QString();
}
} // namespace

// The language flag picks the EN or CN file; the FAQ and login catalogues make the same choice.
QString ContentCatalogues::promotionFileName(const DataManager* dm) {
    return dm->english ? QStringLiteral("Promotion-EN.ini") : QStringLiteral("Promotion-CN.ini");
}

QString ContentCatalogues::faqFileName(const DataManager* dm) {
    return dm->english ? QStringLiteral("FAQ-EN.ini") : QStringLiteral("FAQ-CN.ini");
}

QString ContentCatalogues::loginFileName(const DataManager* dm) {
    return dm->english ? QStringLiteral("Login-EN.ini") : QStringLiteral("Login-CN.ini");
}

QStringList ContentCatalogues::readCounted(const IniCatalogue& ini, const QString& countKey, const QString& itemKey,
                                           int* count) {
    // The item prefix is the item key up to its %1, so "Email/getUser%1" gives "Email/getUser" and
    // "ContactUsSetLeft%1/content" gives "ContactUsSetLeft".
    const int n = ini.count(countKey, {itemKey.left(itemKey.indexOf(QLatin1String("%1")))});
    if (count)
        *count = n; // the length of the list, also when the file claims more
    QStringList out;
    // Items are numbered from 1: with n = 3, the keys ending in 1, 2 and 3 are read in that order.
    for (int i = 1; i <= n; ++i)
        out << ini.text(itemKey.arg(i));
    return out;
}

PictureEntry ContentCatalogues::readPicture(const IniCatalogue& ini, const QString& group) {
    PictureEntry e;
    // Every field is taken as text except file, which must be a bare name.
    e.name = ini.text(group + QStringLiteral("/name"));
    e.http = ini.text(group + QStringLiteral("/http"));
    e.path = ini.text(group + QStringLiteral("/path"));
    e.file = bareName(ini.text(group + QStringLiteral("/file")), "file");
    return e;
}

QList<LinkEntry> ContentCatalogues::readLinks(const IniCatalogue& ini, const QString& group) {
    QList<LinkEntry> out;
    const int n = ini.count(group + QStringLiteral("/num"), {group});
    for (int i = 1; i <= n; ++i) {
        LinkEntry e;
        // Five links make a page: entries 1 to 5 get page 1, and entry 7 gets (7 - 1) / 5 + 1 = 2.
        e.page = linkPage(i);
        e.name = ini.text(QStringLiteral("%1%2/name").arg(group).arg(i));
        e.http = ini.text(QStringLiteral("%1%2/http").arg(group).arg(i));
        out << e;
    }
    return out;
}

void ContentCatalogues::loadSystemFile(DataManager* dm) {
    const IniCatalogue ini(dm->fileDirectory + QStringLiteral("SystemFile.ini"));
    dm->softwareNum = ini.text(QStringLiteral("Software/num"));
    dm->softwarePath = ini.text(QStringLiteral("Software/path"));
    dm->softwareTips = ini.text(QStringLiteral("Software/tips"));
}

void ContentCatalogues::loadMaintenance(DataManager* dm) {
    const IniCatalogue ini(dm->fileDirectory + QStringLiteral("Maintenance.ini"));
    // Only the last path segment is kept, so a full address in the file still yields a bare name,
    // which bareName can still refuse.
    dm->lookSNFile = bareName(SafeFileName::lastSegment(ini.text(QStringLiteral("lookSNFile/path"))), "lookSNFile");
    dm->serviceFile =
        bareName(SafeFileName::lastSegment(ini.text(QStringLiteral("ServiceFile/path"))), "ServiceFile");
    dm->emailSendUser = ini.text(QStringLiteral("Email/sendUser"));
    dm->emailSendPwd = ini.text(QStringLiteral("Email/snedPwd"));
    // The lists are appended to, not replaced, which relies on loadCatalogues clearing them first.
    dm->emailGetUsers << readCounted(ini, QStringLiteral("Email/num"), QStringLiteral("Email/getUser%1"));
    dm->emailGetMails << readCounted(ini, QStringLiteral("Email/number"), QStringLiteral("Email/getMail%1"));
    struct Counted {
        const char* group;
        const char* item;
        // A pointer to a DataStore member, applied to dm through its DataStore base, so that one
        // loop fills four lists.
        QStringList DataStore::*list;
    };
    static const Counted lists[] = {
        {"ProductTypeRe", "string", &DataStore::productTypes},
        {"ProductQuestion", "string", &DataStore::productQuestions},
        {"ProductReason", "string", &DataStore::productReasons},
        {"ProductMail", "Mail", &DataStore::productMails},
    };
    for (const Counted& c : lists) {
        const QString group = QString::fromLatin1(c.group);
        (dm->*c.list) << readCounted(ini, group + QStringLiteral("/num"),
                                     group + QLatin1Char('/') + QLatin1String(c.item) + QStringLiteral("%1"));
    }
}

void ContentCatalogues::loadPromotion(DataManager* dm) {
    const IniCatalogue ini(dm->fileDirectory + promotionFileName(dm));
    const int pictures = ini.count(QStringLiteral("MainPictureSet/num"), {QStringLiteral("MainPictureSet")});
    for (int i = 1; i <= pictures; ++i)
        dm->mainPictures << readPicture(ini, QStringLiteral("MainPictureSet%1").arg(i));
    dm->mainInformation = ini.text(QStringLiteral("MainInformation/connect"));
    dm->mainDevices << readLinks(ini, QStringLiteral("MainDeviceSet"));
    dm->mainVideos << readLinks(ini, QStringLiteral("MainVideoSet"));
    dm->contactTitle = ini.text(QStringLiteral("ContactUsSet/title"));
    dm->contactContent = ini.text(QStringLiteral("ContactUsSet/content"));
    dm->contactLeft << readCounted(ini, QStringLiteral("ContactUsSetLeft/num"),
                                   QStringLiteral("ContactUsSetLeft%1/content"), &dm->contactLeftNum);
    dm->contactRight << readCounted(ini, QStringLiteral("ContactUsSetRight/num"),
                                    QStringLiteral("ContactUsSetRight%1/content"), &dm->contactRightNum);
    // Fixed counts, not read from the file: each load appends five contact codes and three contact
    // photos.
    for (int i = 1; i <= 5; ++i)
        dm->contactCodes << readPicture(ini, QStringLiteral("ContactUsSetCode%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        dm->contactPhotos << readPicture(ini, QStringLiteral("ContactUsSetPhoto%1").arg(i));
}

void ContentCatalogues::loadFaq(DataManager* dm) {
    const IniCatalogue ini(dm->fileDirectory + faqFileName(dm));
    const int topics = ini.count(QStringLiteral("TreeInfo/num"), {QStringLiteral("TreeInfo")});
    for (int i = 1; i <= topics; ++i) {
        const QString group = QStringLiteral("TreeInfo%1").arg(i);
        // A topic's questions are counted under both the child and content prefixes. Each index
        // then reads one question and its answer, so the two lists keep the same length.
        const int questions =
            ini.count(group + QStringLiteral("/num"), {group + QStringLiteral("/child"), group + QStringLiteral("/content")});
        FaqEntry e;
        e.root = ini.text(group + QStringLiteral("/root"));
        for (int j = 1; j <= questions; ++j) {
            e.child << ini.text(QStringLiteral("%1/child%2").arg(group).arg(j));
            e.content << ini.text(QStringLiteral("%1/content%2").arg(group).arg(j));
        }
        dm->faqEntries << e;
    }
}

// Runs the load on the process-wide store.
void ContentCatalogues::loadCatalogues(bool offline) { loadCatalogues(offline, DataManager::instance()); }

// Only the lists are cleared; the loaders assign the single values they read.
void ContentCatalogues::clearCatalogues(DataManager* dm) {
    dm->emailGetUsers.clear();
    dm->emailGetMails.clear();
    dm->productTypes.clear();
    dm->productQuestions.clear();
    dm->productReasons.clear();
    dm->productMails.clear();
    dm->mainPictures.clear();
    dm->mainDevices.clear();
    dm->mainVideos.clear();
    dm->contactLeft.clear();
    dm->contactRight.clear();
    dm->contactCodes.clear();
    dm->contactPhotos.clear();
    dm->faqEntries.clear();
    dm->modelInputList.clear();
    dm->directDevices.clear();
    dm->indirectDevices.clear();
}

void ContentCatalogues::loadCatalogues(bool offline, DataManager* dm) {
    // A second load (offline mode, then a login) replaces what the first read.
    clearCatalogues(dm);
    loadSystemFile(dm);
    loadMaintenance(dm);
    DeviceCatalogue::loadDeviceCatalogue(dm);
    loadPromotion(dm);
    loadFaq(dm);
    ModelInputTable::load(dm->fileDirectory + QStringLiteral("ModelInPut.txt"), &dm->modelInputList);
    // Offline, the load ends after reading, without creating systemDirectory or emitting
    // cataloguesLoaded.
    if (offline)
        return;
    if (!QDir(dm->systemDirectory).exists()) {
        QDir().mkpath(dm->systemDirectory);
        qDebug() << "create Dir!";
    }
    emit dm->cataloguesLoaded();
}

DownloadItemList ContentCatalogues::slideShowDownloads() { return slideShowDownloads(DataManager::instance()); }

DownloadItemList ContentCatalogues::slideShowDownloads(DataManager* dm) {
    // Device pictures come first, then the promotion pictures and contact codes, then the two
    // maintenance documents.
    DownloadItemList items = DeviceCatalogue::devicePictureDownloads(dm);
    const IniCatalogue ini(dm->fileDirectory + promotionFileName(dm));

    auto add = [&](const QString& group) {
        DownloadItem item;
        item.name = ini.text(group + QStringLiteral("/name"));
        item.link = ini.text(group + QStringLiteral("/http"));
        item.url = ini.text(group + QStringLiteral("/path"));
        // Only entries whose address starts with http are fetched. The file name is joined to
        // systemDirectory, and an empty join result drops the entry.
        if (!item.url.startsWith(QLatin1String("http")))
            return;
        item.savePath = SafeFileName::join(dm->systemDirectory, ini.text(group + QStringLiteral("/file")));
        if (!item.savePath.isEmpty())
            items << item;
    };
    const int pictures = ini.count(QStringLiteral("MainPictureSet/num"), {QStringLiteral("MainPictureSet")});
    for (int i = 1; i <= pictures; ++i)
        add(QStringLiteral("MainPictureSet%1").arg(i));
    for (int i = 1; i <= 5; ++i)
        add(QStringLiteral("ContactUsSetCode%1").arg(i));
    // The third contact photo is shown when present but never fetched.
    for (int i = 1; i <= 2; ++i)
        add(QStringLiteral("ContactUsSetPhoto%1").arg(i));

    // The repair page's serial-number picture and service agreement: shown
    // from systemDirectory, so they come with the pictures.
    const IniCatalogue maintenance(dm->fileDirectory + QStringLiteral("Maintenance.ini"));
    for (const char* key : {"lookSNFile/path", "ServiceFile/path"}) {
        DownloadItem item;
        item.url = maintenance.text(QString::fromLatin1(key));
        if (!item.url.startsWith(QLatin1String("http")))
            continue;
        // These keys hold the address itself, so the local name is its last segment: an address
        // ending in /sn.png is saved as sn.png in systemDirectory.
        item.savePath = SafeFileName::join(dm->systemDirectory, SafeFileName::lastSegment(item.url));
        if (!item.savePath.isEmpty())
            items << item;
    }

    // Logs each item's address and save path between separator lines.
    qDebug() << "----------------------------------------";
    for (int i = 0; i < items.size(); ++i)
        qDebug().noquote() << "slideshow " << i << "\ndownloadurl " << items.at(i).url << "\nsavepath "
                           << items.at(i).savePath;
    qDebug() << "----------------------------------------";
    return items;
}
