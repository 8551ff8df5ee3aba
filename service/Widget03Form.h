#pragma once

#include "app/DiagnosticsBundle.h"

#include <QWidget>

#include <functional>

class QLabel;
class QObject;
class QPushButton;

// System version: the program's one version number, and the diagnostics
// archive for after-sales.
class Widget03Form : public QWidget {
    Q_OBJECT
public:
    explicit Widget03Form(QWidget* parent = nullptr);
    QString versionText() const;
    // What the page says about the last archive (saved where, or why not).
    QString diagnosticsText() const;
    bool isWritingDiagnostics() const { return m_writing; }

    // The bundle as the interface can give it: the identity record read at
    // the transmitter's arrival, without touching the link (a worker may hold it).
    static DiagnosticsBundle interfaceBundle();
    // Writes the bundle to path on a thread of its own; done(error) comes on
    // context's thread, error empty on success.
    static void writeInBackground(QObject* context, const QString& path,
                                  const std::function<void(const QString&)>& done);
    // A file name for a new archive, with the time in it.
    static QString suggestedFileName();

public slots:
    void onDiagnosticsBtn();

private:
    QLabel* m_version;
    QPushButton* m_diagBtn;
    QLabel* m_diagInfo;
    bool m_writing = false;
};
