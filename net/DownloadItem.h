#pragma once

#include <QList>
#include <QString>

// One file to fetch: display name, click-through link, download address and
// full local path.
struct DownloadItem {
    QString name;
    QString link;
    QString url;
    QString savePath;

    bool operator==(const DownloadItem& o) const {
        return name == o.name && link == o.link && url == o.url && savePath == o.savePath;
    }
};

using DownloadItemList = QList<DownloadItem>;
