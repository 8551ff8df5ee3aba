#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Everything after-sales needs to look into a problem, in one .tar.gz:
// the recent log files, program/Qt/system versions, the transmitter's
// identity record, setting.ini, the deployment configuration and the
// exchanges of the last device operation. Every secret of the deployment
// configuration is masked in every file; password-like settings are masked
// by name as well.
class DiagnosticsBundle {
public:
    static constexpr int LogDays = 7;                      // newest day files taken
    static constexpr qint64 MaxLogBytes = 4 * 1024 * 1024; // per file, its end kept

    // The log folder and settings file of the data tree (DataManager's by default).
    QString logDirectory;
    QString settingsPath;
    // Whether the identity record in DataManager was read from an attached
    // transmitter in this run; otherwise deviceNote says why not.
    bool deviceRead = false;
    QString deviceNote;

    DiagnosticsBundle();

    // Copies the identity record now, on the thread that owns the store, so a
    // bundle written on another thread never reads fields a worker may be
    // writing at that moment.
    void takeIdentitySnapshot();

    // The files of the bundle (name inside the archive, content), masked.
    QList<QPair<QString, QByteArray>> parts() const;
    // Writes the archive; false with a reason when the file cannot be written.
    bool write(const QString& path, QString* error) const;

    static constexpr const char* Folder = "korvex-diagnostics";

    // Masks secrets in a text: configured secret values, and the values of
    // INI keys whose names look secret.
    static QString mask(const QString& text);

private:
    QByteArray m_identitySnapshot;
    bool m_haveIdentitySnapshot = false;

    QByteArray versions() const;
    QByteArray identity() const;
    QByteArray deployment() const;
};
