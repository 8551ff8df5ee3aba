/*
 * Holds the single process-wide store, lays out its directory tree and reads and writes
 * setting.ini through QSettings. initDirectories has to run first, because settingsPath and every
 * setting call build on the logDirectory it sets.
 */
#include "data/DataManager.h"

#include "app/LogFile.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>

DataManager* DataManager::instance() {
    static DataManager* store = new DataManager; // lives until the process ends
    return store;
}

DataManager::DataManager() { reset(); }

void DataManager::reset() {
    // Assigns a default-built DataStore to the base part only, so the QObject side and its
    // connections stay in place.
    static_cast<DataStore&>(*this) = DataStore();
}

QString DataManager::settingsPath() const { return logDirectory + QStringLiteral("/setting.ini"); }

bool DataManager::initDirectories(bool secondary) {
    useSecondaryServer = secondary;
    const QString root = Platform::documentsLocation();
    // The secondary flag picks the SEVER B tree instead of SEVER A, each holding File, Log and
    // System folders.
    const QString tree = root + (secondary ? QStringLiteral("/Korvex Assistant Files/SEVER B/")
                                           : QStringLiteral("/Korvex Assistant Files/SEVER A/"));
    fileDirectory = tree + QStringLiteral("File/");
    logDirectory = tree + QStringLiteral("Log/");
    systemDirectory = tree + QStringLiteral("System/");
    for (const QString& dir : {fileDirectory, logDirectory, systemDirectory}) {
        if (!QDir(dir).exists()) {
            QDir().mkpath(dir);
            qDebug() << "create Dir!";
        }
    }
    // From here on the day's log file lives in the tree's Log folder.
    LogFile::instance().setDirectory(logDirectory);

    const QString path = settingsPath();
    const bool created = !QFile::exists(path);
    // Defaults are written only when the file is new: key 1, empty showPwd and user, and remarks1
    // to remarks6.
    if (created) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.close();
        QSettings s(path, QSettings::IniFormat);
        s.setIniCodec("UTF-8");
        s.setValue(QStringLiteral("system/key"), QStringLiteral("1"));
        s.setValue(QStringLiteral("system/showPwd"), QString());
        s.setValue(QStringLiteral("system/user"), QString());
        for (int i = 1; i <= 6; ++i)
            s.setValue(QStringLiteral("system/remarks%1").arg(i), QString());
        s.sync();
    }
    return created;
}

// Each call opens the file, writes one key and syncs at once, so a later read sees the value.
void DataManager::setSetting(const QString& key, const QString& value) {
    QSettings s(settingsPath(), QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
}

QString DataManager::setting(const QString& key) const {
    QSettings s(settingsPath(), QSettings::IniFormat);
    s.setIniCodec("GB2312");
    return s.value(key).toString();
}

int DataManager::settingInt(const QString& key) const {
    QSettings s(settingsPath(), QSettings::IniFormat);
    s.setIniCodec("GB2312");
    return s.value(key).toInt();
}
