#pragma once

#include "data/ContentEntries.h"
#include "net/DownloadItem.h"

#include <QList>
#include <QString>

class DataManager;
class IniCatalogue;

// The small catalogue files that fill the pages (program version, after-sales
// data, promotion, FAQ, model-import table) and the picture download list
// built from the promotion catalogue. Every file is read from fileDirectory.
class ContentCatalogues {
public:
    // Reads every catalogue into the store, in a fixed order; online, ends by
    // emitting ZeptFtpTools' DownloadFinished(0). The lists are emptied first.
    static void loadCatalogues(bool offline);
    static void loadCatalogues(bool offline, DataManager* dm);
    // Empties every list the load fills (content and device catalogues).
    static void clearCatalogues(DataManager* dm);
    // Pictures (and the repair page's two documents) the start-up form must
    // have in systemDirectory.
    static DownloadItemList slideShowDownloads();
    static DownloadItemList slideShowDownloads(DataManager* dm);

    static void loadSystemFile(DataManager* dm);
    static void loadMaintenance(DataManager* dm);
    static void loadPromotion(DataManager* dm);
    static void loadFaq(DataManager* dm);

    // File names of the language-dependent catalogues.
    static QString promotionFileName(const DataManager* dm);
    static QString faqFileName(const DataManager* dm);
    static QString loginFileName(const DataManager* dm);

    // Page of the 1-based link entry index: five links per page.
    static int linkPage(int index) { return (index - 1) / 5 + 1; }

private:
    static PictureEntry readPicture(const IniCatalogue& ini, const QString& group);
    static QList<LinkEntry> readLinks(const IniCatalogue& ini, const QString& group);
    static QStringList readCounted(const IniCatalogue& ini, const QString& countKey, const QString& itemKey,
                                   int* count = nullptr);
};
