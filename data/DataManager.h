#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include "data/DataStore.h"

// Process-wide store: data directories, setting.ini, the two switches, the
// catalogues, web service results, the device identity record, the firmware
// choice and the model transfer buffers. No lock: the GUI thread and the one
// running worker never write it at the same time.
//
// The members live in DataStore (one section per subsystem).
class DataManager : public QObject, public DataStore {
    Q_OBJECT
public:
    static DataManager* instance();

    // Creates the directory tree for the chosen server set and setting.ini;
    // true when setting.ini did not exist before (the first start).
    bool initDirectories(bool useSecondaryServer);
    // Writes one value into setting.ini (no codec: non-ASCII is escaped).
    void setSetting(const QString& key, const QString& value);
    // Reads one value from setting.ini with the GB2312 codec.
    QString setting(const QString& key) const;
    int settingInt(const QString& key) const;
    QString settingsPath() const;

    // Empties every member (tests; the process itself clears only at creation).
    void reset();

signals:
    // The catalogues of an online start were read (the file service passes
    // it on as its own "downloads finished" notice).
    void cataloguesLoaded();

private:
    DataManager();
};
