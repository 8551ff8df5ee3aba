#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which known transmitters are attached, and whether each can be opened.
class DeviceScan {
public:
    struct Found {
        QString name;
        QString vid;
        QString pid;
        QStringList paths;
        bool accessible = true;
        QString blockedPath; // a node the user may not open
    };
    static QList<Found> scan();
    static QString accessAdvice(const Found& f);
    // What to tell the user when scan() finds nothing.
    static QString noDeviceMessage();
};
