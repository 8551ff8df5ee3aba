#pragma once

#include <QString>

// The program's version: one number, set in the build (project version),
// shown on the version page and compared with the newest version the system
// catalogue announces.
class AppVersion {
public:
    // "V" followed by the build's version, e.g. "V3.3.5".
    static QString text();

    // Numeric comparison of dotted versions with an optional leading "V"
    // ("V3.10" is newer than "V3.9"; missing parts count as 0). -1, 0 or 1;
    // a text that is not a version compares as 0 (never newer).
    static int compare(const QString& a, const QString& b);
    // True when `candidate` is a version and numerically newer than `current`.
    static bool isNewer(const QString& candidate, const QString& current = text());

private:
    static bool parse(const QString& text, QList<int>* parts);
};
