#pragma once

#include "app/InstanceGuard.h"

#include <QString>

#include <functional>

// Everything start-up decides before the first window: country and server
// set, single-instance guard, data directories, settings, language flag and
// whether the login dialog is needed.
class StartupSequence {
public:
    struct Result {
        bool alreadyRunning = false;
        QString countryCode;
        bool useSecondaryServer = false;
        int key = 0;
        QString user;
        bool english = false;
        int loginNeeded = 1; // 1 = show the login dialog
    };

    StartupSequence();
    ~StartupSequence();

    // Runs the start-up steps; the guard stays held by this object.
    Result run();

    // Login-needed: the stored key, forced to 1 when offline or the country is unknown.
    static int loginDecision(int key, bool online, const QString& countryCode);

    // Seams for tests: the country look-up and the guard's key.
    std::function<QString()> countryLookup;
    QString guardKey = QStringLiteral("KORVEX Assistant");
    // Called first (the remote-database manager is obtained here, before the flag is decided).
    std::function<void()> beforeCountryLookup;

private:
    InstanceGuard m_guard;
};
