/*
 * Helpers for driving widgets in GUI tests: they find and click buttons, poll the event loop until
 * a condition holds, read labels, and download a URL to a file. ModalWatcher polls every 5 ms for
 * a visible ShowToopTipsForm dialog, records its title, message and button texts, and answers it.
 * RecordingLauncher records program starts and URLs instead of acting on them. GuiTestEnvironment
 * points the documents folder at a temporary root, and it resets DataManager when created and
 * again when destroyed.
 */
#include "tests/ui/UiHarness.h"

#include "data/DataManager.h"
#include "platform/Platform.h"
#include "ui/ShowToopTipsForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QtTest>

namespace UiHarness {
QWidget* activeModal() { return QApplication::activeModalWidget(); }

bool clickButton(QWidget* root, const QString& objectName) {
    if (!root)
        return false;
    auto* button = root->findChild<QAbstractButton*>(objectName);
    // A button that is hidden within root or is disabled is not clicked, and the call reports
    // false.
    if (!button || !button->isVisibleTo(root) || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool waitFor(const std::function<bool()>& predicate, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The predicate is checked before the deadline, so a condition that already holds succeeds
    // even with a timeout of 0.
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        // Handles pending events for up to 10 ms so that timers, sockets and dialogs can progress,
        // then sleeps 1 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(1);
    }
    return true;
}

QString labelText(QWidget* root, const QString& objectName) {
    auto* label = root ? root->findChild<QLabel*>(objectName) : nullptr;
    return label ? label->text() : QString();
}

bool fetch(const QUrl& url, const QString& path, int timeoutMs) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The local loop stops at whichever comes first: the reply finishing or the timeout.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    // The reply is aborted and deleted before the manager goes out of scope. A reply that timed
    // out is stopped this way.
    reply->abort();
    delete reply;
    // The file is only written after a download without error, so a failed fetch leaves the path
    // untouched.
    if (!ok)
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(body) == body.size();
}
} // namespace UiHarness

ModalWatcher::ModalWatcher(const QString& answer) : m_answer(answer) {
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
    m_timer.start(5);
}

ModalWatcher::~ModalWatcher() = default;

QStringList ModalWatcher::messages() const {
    QStringList out;
    for (const Prompt& p : prompts)
        out << p.message;
    return out;
}

void ModalWatcher::poll() {
    auto* tip = qobject_cast<ShowToopTipsForm*>(QApplication::activeModalWidget());
    // A dialog is answered once per showing (a reused one comes back as the same object).
    if (!tip || !tip->isVisible() || tip == m_current)
        return;
    m_current = tip;
    // UniqueConnection stops a dialog that is shown again from getting a second connection to
    // onFinished.
    connect(tip, &QDialog::finished, this, &ModalWatcher::onFinished, Qt::UniqueConnection);
    Prompt p;
    p.title = UiHarness::labelText(tip, QStringLiteral("titleLabel"));
    p.message = UiHarness::labelText(tip, QStringLiteral("textLabel"));
    auto buttonText = [tip](const char* name) {
        auto* b = tip->findChild<QPushButton*>(QLatin1String(name));
        return b && b->isVisibleTo(tip) ? b->text() : QString();
    };
    p.button01 = buttonText("pushButton01");
    p.button02 = buttonText("pushButton02");
    prompts << p;
    // A handler, when set, takes over the answer completely. Otherwise the configured button is
    // clicked, and closeBtn is clicked if that button is missing, hidden or disabled.
    if (m_handler)
        m_handler(tip);
    else if (!UiHarness::clickButton(tip, m_answer))
        UiHarness::clickButton(tip, QStringLiteral("closeBtn"));
}

void ModalWatcher::onFinished() {
    // Forgetting the dialog lets the same object be recorded and answered again the next time it
    // is shown.
    if (sender() == m_current)
        m_current = nullptr;
}

bool RecordingLauncher::startDetached(const QString& program, const QStringList& arguments,
                                      const QString& workingDirectory) {
    starts << Start{program, arguments, workingDirectory};
    // The start is recorded before onStart runs. startResult lets a test make a launch fail.
    if (onStart)
        onStart();
    return startResult;
}

bool RecordingLauncher::openUrl(const QUrl& url) {
    urls << url;
    return true;
}

GuiTestEnvironment::GuiTestEnvironment() {
    DataManager* dm = DataManager::instance();
    dm->reset();
    // The override has to be set before initDirectories, so that the data folders are created
    // under the temporary root.
    Platform::setDocumentsOverride(m_root.path());
    dm->initDirectories(false);
    dm->networkWarningPending = false;
    // Modules the program loads at run time (the help video window) are
    // built beside it.
    QCoreApplication::addLibraryPath(QStringLiteral(KORVEX_BINARY_DIR));
}

GuiTestEnvironment::~GuiTestEnvironment() {
    DataManager::instance()->reset();
    // The documents override is cleared only after DataManager has been reset.
    Platform::setDocumentsOverride(QString());
}
