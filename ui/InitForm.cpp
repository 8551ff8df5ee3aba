/*
 * Drives the start-up form. A single-shot, zero-delay timer starts StartupLoader for the given
 * user once the event loop runs, and the loader's outcome decides what comes next. Ready opens the
 * main window, and Unreachable swaps the animation for the retry/offline/quit row. NewVersion runs
 * the upgrade dialogs, and every branch of that path ends the program. The main window is created
 * once and owned by m_main; this form only hides when it appears.
 */
#include "ui/InitForm.h"

#include "data/DataManager.h"
#include "net/SafeFileName.h"
#include "net/ShowGifWidget.h"
#include "ui/MainWidget.h"
#include "ui/OfflineEntry.h"
#include "ui/PictureButton.h"
#include "ui/ProcessLauncher.h"
#include "ui/ShowToopTipsForm.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

InitForm::InitForm(const QString& user, QWidget* parent)
    : QWidget(parent), m_pollTimer(new QTimer(this)), m_user(user), m_loader(new StartupLoader(this)) {
    setObjectName(QStringLiteral("InitForm"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("KORVEX Assistant"));
    resize(480, 320);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 24);
    auto* top = new QHBoxLayout;
    auto* logo = new QLabel(QStringLiteral("KORVEX Assistant"), this);
    logo->setObjectName(QStringLiteral("initLogoLabel"));
    m_closeBtn = PictureButton::createTitleButton(PictureButton::TitleLook::CloseOnDark, QStringLiteral("closeBtn"),
                                                  tr("退出"), this);
    top->addWidget(logo);
    top->addStretch();
    top->addWidget(m_closeBtn);
    layout->addLayout(top);
    layout->addStretch();

    m_animation = new QLabel(this);
    m_animation->setObjectName(QStringLiteral("label"));
    m_animation->setAlignment(Qt::AlignCenter);
    m_animation->setMinimumHeight(96);
    // The animation is optional. Without the resource the label stays empty and m_movie stays
    // null, which showChoice checks.
    if (QFileInfo::exists(QStringLiteral(":/Img/lastPhono.gif"))) {
        m_movie = new QMovie(QStringLiteral(":/Img/lastPhono.gif"), QByteArray(), this);
        m_animation->setMovie(m_movie);
        m_movie->start();
    }
    layout->addWidget(m_animation);
    m_status = new QLabel(tr("正在连接服务器..."), this);
    m_status->setObjectName(QStringLiteral("label_2"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_choice = new QWidget(this);
    m_choice->setObjectName(QStringLiteral("choiceWidget"));
    auto* choiceRow = new QHBoxLayout(m_choice);
    m_retryBtn = new QPushButton(tr("重试"), m_choice);
    m_retryBtn->setObjectName(QStringLiteral("retryBtn"));
    m_offlineBtn = new QPushButton(tr("离线模式"), m_choice);
    m_offlineBtn->setObjectName(QStringLiteral("offlineBtn"));
    m_quitBtn = new QPushButton(tr("退出"), m_choice);
    m_quitBtn->setObjectName(QStringLiteral("quitBtn"));
    choiceRow->addStretch();
    // Quit is added first and retry last, so retry stands rightmost in the centred row.
    for (QPushButton* b : {m_quitBtn, m_offlineBtn, m_retryBtn}) {
        b->setCursor(Qt::PointingHandCursor);
        choiceRow->addWidget(b);
    }
    choiceRow->addStretch();
    layout->addWidget(m_choice);
    layout->addStretch();
    // Hidden until the loader reports Unreachable; isOfferingChoice reads this visibility.
    m_choice->hide();

    connect(m_closeBtn, &QPushButton::clicked, this, &InitForm::on_closeBtn_clicked);
    connect(m_retryBtn, &QPushButton::clicked, this, &InitForm::onRetry);
    connect(m_offlineBtn, &QPushButton::clicked, this, &InitForm::onOffline);
    connect(m_quitBtn, &QPushButton::clicked, this, &InitForm::on_closeBtn_clicked);
    connect(m_loader, &StartupLoader::finished, this, &InitForm::onLoaderFinished);

    // The loader reports when it is done: no need to poll, the work starts
    // as soon as the event loop runs.
    m_ready = user.isEmpty();
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, &InitForm::onInitTimeFun);
    // A zero delay defers the start to the first pass of the event loop, so holdStart can still
    // stop it after construction.
    m_pollTimer->start(0);
}

InitForm::~InitForm() = default;

bool InitForm::isOfferingChoice() const { return !m_choice->isHidden(); }

// This works only before the timer fires; once onInitTimeFun has run, the loader is already
// working.
void InitForm::holdStart() { m_pollTimer->stop(); }

void InitForm::onInitTimeFun() {
    qDebug() << "onInitTimeFun";
    m_pollTimer->stop();
    m_loader->start(m_user);
}

void InitForm::handleTimeout() {}

// Called once per loader run; after a retry it is called again for the new run.
void InitForm::onLoaderFinished(StartupLoader::Outcome outcome) {
    m_ready = true;
    switch (outcome) {
    case StartupLoader::Ready:
        onDownLoadNext(1);
        break;
    case StartupLoader::NewVersion:
        offerNewVersion();
        break;
    case StartupLoader::Unreachable:
        showChoice(true);
        break;
    }
}

// Only a non-zero type opens the main window; 0 does nothing.
void InitForm::onDownLoadNext(int type) {
    qDebug() << "\nInitForm::onDownLoadNext " << type;
    if (type != 0)
        openMainWindow();
}

void InitForm::openMainWindow() {
    // Repeated calls return here, so at most one MainWidget is created per form.
    if (m_main)
        return;
    // Without a parent the main window is its own top-level window, destroyed with this form
    // through m_main.
    m_main = std::make_unique<MainWidget>();
    m_main->setSimulated(m_simulated);
    m_main->show();
    m_pollTimer->stop();
    // Hidden rather than closed, because this form owns the main window.
    hide();
}

void InitForm::showChoice(bool show) {
    m_choice->setVisible(show);
    // The movie pauses while the choice row is shown and resumes when the animation returns.
    if (m_movie)
        m_movie->setPaused(show);
    m_animation->setVisible(!show);
    m_status->setText(show ? tr("无法连接服务器，请检查网络后重试，或进入离线模式。") : tr("正在连接服务器..."));
}

void InitForm::onRetry() {
    showChoice(false);
    // Uses the same user as the first attempt; the loader's next finished signal goes through
    // onLoaderFinished again.
    m_loader->start(m_user);
}

void InitForm::onOffline() {
    // Local catalogues are loaded before the window opens, so its pages find them already in
    // place.
    OfflineEntry::loadLocalCatalogues();
    openMainWindow();
}

void InitForm::offerNewVersion() {
    DataManager* dm = DataManager::instance();
    bool closed = false;
    const int answer = ShowToopTipsForm::ask(this, tr("提示"), tr("检测到有新版本发布，请升级后使用!"), tr("确定"),
                                             QString(), &closed);
    // Declining or closing the prompt ends the program instead of continuing with the older
    // version.
    if (answer != QDialog::Accepted || closed) {
        ProcessLauncher::instance()->quit(0);
        return;
    }
    const QString url = dm->softwarePath;
    const QString name = SafeFileName::lastSegment(url);
    const QUrl parsed(url);
    // The download goes ahead only for an http or https address whose last segment passes
    // SafeFileName::isSafe. Any other address is logged and treated as not saved.
    const bool fetchable = SafeFileName::isSafe(name) && parsed.isValid() &&
                           (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https"));
    bool saved = false;
    if (fetchable) {
        ShowGifWidget download(this);
        download.setTitle(tr("下载最新安装包中"));
        download.setDownloadTarget(dm->fileDirectory, url);
        // Counts as saved only when the dialog was accepted and a file then exists at
        // fileDirectory followed by the name. A cancelled or failed download leads to quit.
        saved = download.exec() == QDialog::Accepted && QFileInfo::exists(dm->fileDirectory + name);
    } else {
        qWarning().noquote() << "installer address refused:" << url;
    }
    if (!saved) {
        ProcessLauncher::instance()->quit(0);
        return;
    }
    // The installer is not run from here: the user starts it once this
    // program has ended.
    const QString path = QDir::toNativeSeparators(dm->fileDirectory + name);
    ShowToopTipsForm::ask(this, tr("提示"), tr("新版本安装包已保存到：\n%1\n请退出本程序后运行它完成升级。").arg(path),
                          tr("确定"));
    // Opens the folder holding the installer so the user can find it, then ends this program.
    ProcessLauncher::instance()->openUrl(QUrl::fromLocalFile(dm->fileDirectory));
    ProcessLauncher::instance()->quit(0);
}

void InitForm::on_closeBtn_clicked() {
    m_pollTimer->stop();
    // The quit button and the close button both end here. Stopping the timer keeps a pending
    // loader start from firing while the program quits.
    ProcessLauncher::instance()->quit(0);
}

void InitForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void InitForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void InitForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    // The release also reaches QWidget after WindowDrag ends the drag.
    QWidget::mouseReleaseEvent(event);
}
