#pragma once

#include "ui/ProcessLauncher.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>

class QWidget;

// Drives the interface from a test: modal dialogs, buttons, bounded waits,
// and a launcher that records instead of starting anything.
namespace UiHarness {
// The modal dialog on top, or nullptr.
QWidget* activeModal();
// Clicks the push button with this object name under root; false when absent or hidden.
bool clickButton(QWidget* root, const QString& objectName);
// Waits (processing events) until predicate holds; false when timeoutMs passed first.
bool waitFor(const std::function<bool()>& predicate, int timeoutMs = 5000);
// The text of a label with this object name under root (empty when absent).
QString labelText(QWidget* root, const QString& objectName);
// Fetches a file from a URL into path (loopback servers of the tests); false on any failure.
bool fetch(const QUrl& url, const QString& path, int timeoutMs = 10000);
} // namespace UiHarness

// Answers the prompts a test provokes: every ShowToopTipsForm that becomes
// the active modal dialog is recorded (title, message, button texts) and
// answered by clicking the button named by `answer` (or by a callback).
class ModalWatcher : public QObject {
    Q_OBJECT
public:
    struct Prompt {
        QString title;
        QString message;
        QString button01;
        QString button02;
    };

    explicit ModalWatcher(const QString& answer = QStringLiteral("pushButton01"));
    ~ModalWatcher() override;

    void setAnswer(const QString& objectName) { m_answer = objectName; }
    // Instead of clicking: called with the dialog (it must end the dialog itself).
    void setHandler(std::function<void(QWidget*)> handler) { m_handler = std::move(handler); }

    QList<Prompt> prompts;
    QStringList messages() const;

private slots:
    void onFinished();

private:
    void poll();

    QTimer m_timer;
    QString m_answer;
    std::function<void(QWidget*)> m_handler;
    QPointer<QWidget> m_current;
};

// Records process starts, address openings and quits. `onStart` runs at the
// moment of the start request (to look at the world as the new process would).
class RecordingLauncher : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    RecordingLauncher() { ProcessLauncher::setInstance(this); }
    ~RecordingLauncher() override { ProcessLauncher::setInstance(nullptr); }

    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override;
    bool openUrl(const QUrl& url) override;
    void quit(int code) override { quits << code; }

    QList<Start> starts;
    QList<QUrl> urls;
    QList<int> quits;
    bool startResult = true;
    std::function<void()> onStart;
};

// A fresh data root with its directories and setting.ini, the network
// warning off (it would pop up over any test running long enough) and a
// recording launcher; the store is cleared again at the end.
class GuiTestEnvironment {
public:
    GuiTestEnvironment();
    ~GuiTestEnvironment();
    bool isValid() const { return m_root.isValid(); }
    QString root() const { return m_root.path(); }

    RecordingLauncher launcher;

private:
    QTemporaryDir m_root;
};
