#pragma once

#include <QString>
#include <QStringList>

// A picture of the promotion catalogue: caption, click-through link,
// download address and local file name (in the system directory).
struct PictureEntry {
    QString name;
    QString http;
    QString path;
    QString file;
};

// A home-page link; five links make one page.
struct LinkEntry {
    int page = 0;
    QString name;
    QString http;
};

// One FAQ topic with its questions and answers (parallel lists).
struct FaqEntry {
    QString root;
    QStringList child;
    QStringList content;
};

// A catalogue file whose server MD5 differs from the local copy.
struct UpdatableFile {
    QString localPath;
    QString md5; // lower-case hexadecimal, as the server sends it
    QString url;
};
