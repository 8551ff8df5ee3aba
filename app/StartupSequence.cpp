/*
 * Decides the server and the login path before any window opens. The database manager is obtained
 * first, and the country is looked up only when online. Only after that is the single-instance
 * guard taken, so a second start returns alreadyRunning before it touches the data directories.
 * The settings file then supplies the stored key, the user and the language.
 */
#include "app/StartupSequence.h"

#include "app/CountryLookup.h"
#include "data/DataManager.h"
#include "net/MySQLManager.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QSettings>

StartupSequence::StartupSequence()
    : countryLookup([] { return CountryLookup::queryCountryCode(); }),
      // The database manager reads the server flag while it is still clear:
      // the database always belongs to the primary deployment.
      beforeCountryLookup([] { MySQLManager::instance(); }) {}

StartupSequence::~StartupSequence() = default;

// Example: key 0 while online in CN gives 0, while the same key offline gives 1, which shows the
// login dialog.
int StartupSequence::loginDecision(int key, bool online, const QString& countryCode) {
    if (!online || countryCode == QLatin1String("networkerror"))
        return 1;
    return key;
}

StartupSequence::Result StartupSequence::run() {
    Result r;
    r.countryCode = QStringLiteral("networkerror");
    r.useSecondaryServer = false;
    if (beforeCountryLookup)
        beforeCountryLookup();
    if (Platform::isOnline()) {
        r.countryCode = countryLookup();
        // Every code except CN selects the secondary server, including networkerror returned by a
        // lookup made while online.
        r.useSecondaryServer = r.countryCode != QLatin1String("CN");
    }

    if (!m_guard.acquire(guardKey)) {
        r.alreadyRunning = true;
        return r;
    }

    DataManager* dm = DataManager::instance();
    dm->useSecondaryServer = r.useSecondaryServer;
    dm->initDirectories(r.useSecondaryServer);

    const QString path = dm->settingsPath();
    qDebug() << "setting path:" << path;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("GB2312");
    r.key = settings.value(QStringLiteral("system/key")).toInt();
    r.user = settings.value(QStringLiteral("system/user")).toString();
    qDebug() << "user: " << r.user;
    qDebug() << "the system/key :" << r.key;
    if (settings.value(QStringLiteral("system/remarks1")).toString() == QLatin1String("en")) {
        dm->english = true;
        r.english = true;
    }

    r.loginNeeded = loginDecision(r.key, Platform::isOnline(), r.countryCode);
    qDebug() << "Here key:" << r.loginNeeded;
    return r;
}
