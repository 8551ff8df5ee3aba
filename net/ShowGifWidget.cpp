/*
 * Shows a frameless, application-modal download window around a GifDownloader and turns the
 * download's end into the dialog's result. A setter supplies the URLs and the target directory.
 * showEvent starts the download once, and a timer checks the network once a second. The
 * downloader's finished signal accepts the dialog when the download is complete; otherwise it
 * shows the missing files' names and rejects. Cancel and close both cancel the downloader before
 * rejecting, and onDownloadsFinished then ignores the cancelled downloader so the dialog is not
 * ended twice. The window can be dragged by its body with the left mouse button.
 */
#include "net/ShowGifWidget.h"

#include "data/DataManager.h"
#include "net/GifDownloader.h"
#include "net/MySQLManager.h"
#include "net/SafeFileName.h"
#include "ui/PictureButton.h"
#include "ui/ShowToopTipsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ShowGifWidget::ShowGifWidget(QWidget* parent)
    : QDialog(parent), m_downloader(new GifDownloader(this)), m_pollTimer(new QTimer(this)) {
    // The window has no system title bar, so the close button and the mouse handlers below take
    // over its close and move roles.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);

    // A title-row close button on the light window: a grey symbol.
    m_closeButton = PictureButton::createTitleButton(PictureButton::TitleLook::CloseOnLight,
                                                     QStringLiteral("closeBtn"), tr("关闭"), this);
    m_titleLabel = new QLabel(tr("下载更新文件中"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_animationLabel = new QLabel(this);
    m_animationLabel->setObjectName(QStringLiteral("label"));
    // The animation comes from a resource file. It starts only in showEvent.
    m_movie = new QMovie(QStringLiteral(":/Img/lastPhono.gif"), QByteArray(), this);
    m_animationLabel->setMovie(m_movie);
    auto* note = new QLabel(tr("网络不好/服务器繁忙时下载时间较长，请耐心等待!\n您也可以尝试"), this);
    note->setObjectName(QStringLiteral("noteLabel"));
    m_cancelButton = new QPushButton(tr("取消下载！"), this);
    m_cancelButton->setObjectName(QStringLiteral("pushButton"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_titleLabel, 1);
    top->addWidget(m_closeButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_animationLabel, 1, Qt::AlignCenter);
    layout->addLayout(bottom);

    connect(m_cancelButton, &QPushButton::clicked, this, &ShowGifWidget::on_pushButton_clicked);
    connect(m_closeButton, &QPushButton::clicked, this, &ShowGifWidget::on_closeBtn_clicked);
    connect(m_downloader, &GifDownloader::finished, this, &ShowGifWidget::onDownloadsFinished);
    // The timer is created stopped. showEvent starts it with a one-second period.
    connect(m_pollTimer, &QTimer::timeout, this, &ShowGifWidget::handleTimeout);
    // The network watchdog runs only while the window is up.
    connect(this, &QDialog::finished, m_pollTimer, &QTimer::stop);
}

void ShowGifWidget::setTitle(const QString& text) { m_titleLabel->setText(text); }

void ShowGifWidget::setDownloadTarget(const QString& directory, const QString& url) {
    // An empty URL shows the tip and rejects at once. The caller still shows the window
    // afterwards, so m_rejectWhenShown makes showEvent reject again once it has appeared.
    if (url.isEmpty()) {
        showTip(tr("请选择要更新的文件..."));
        m_rejectWhenShown = true; // the caller runs the window next
        reject();
        return;
    }
    m_downloader->setUrls({url});
    m_downloader->setTargetDirectory(directory);
}

void ShowGifWidget::setDownloadUrl(const QString& url) {
    m_downloader->setUrls({url});
    // Unlike setDownloadTarget, this uses the application's shared file directory and passes an
    // empty URL straight to the downloader.
    m_downloader->setTargetDirectory(DataManager::instance()->fileDirectory);
}

void ShowGifWidget::setDownloadUrls(const QStringList& urls) {
    m_downloader->setUrls(urls);
    m_downloader->setTargetDirectory(DataManager::instance()->fileDirectory);
}

void ShowGifWidget::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog on its parent: the parent's centre in global coordinates, minus the
    // dialog's own centre.
    if (parentWidget())
        move(parentWidget()->mapToGlobal(parentWidget()->rect().center()) - rect().center());
    // The timer and the movie start even when the window is about to reject.
    m_pollTimer->start(1000);
    m_movie->start();
    if (m_rejectWhenShown) {
        // The zero delay queues the reject until after the show has finished, instead of ending
        // the dialog inside its own show event.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // m_started keeps a second show from restarting the download.
    if (!m_started) {
        m_started = true;
        m_downloader->start();
    }
}

void ShowGifWidget::onDownloadsFinished(bool complete) {
    if (m_downloader->isCancelled())
        return; // the cancel button has already rejected
    // An incomplete run passes the missing URLs joined by spaces, and getError splits them again.
    if (complete)
        accept();
    else
        getError(m_downloader->missing().join(QLatin1Char(' ')));
}

void ShowGifWidget::getError(QString text) {
    // Name the files that did not arrive, not their whole addresses.
    QStringList names;
    // Each URL is cut to the text after its last "/"; for example, "a/b/c.zip" is shown as
    // "c.zip".
    for (const QString& url : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        names << SafeFileName::lastSegment(url);
    QString message = tr("获取文件失败，请检查网络");
    // With no names, such as for an empty text, only the first line of the message is shown.
    if (!names.isEmpty())
        message += QLatin1Char('\n') + tr("未完成的文件：%1").arg(names.join(QStringLiteral(", ")));
    showTip(message);
    reject();
}

// This slot and onDownLoadNext both ignore their argument and accept the dialog.
void ShowGifWidget::getCusse(QString) { accept(); }

void ShowGifWidget::onDownLoadNext(int) { accept(); }

void ShowGifWidget::on_pushButton_clicked() {
    // The downloader is cancelled before the reject, so its later finished signal finds
    // isCancelled true and is ignored.
    m_downloader->cancel();
    reject();
}

// Closing the window works exactly like the cancel button.
void ShowGifWidget::on_closeBtn_clicked() { on_pushButton_clicked(); }

// One warning per outage. networkWarningPending lives in DataManager; it is cleared when the tip
// is shown and set again only once the network is back, so a long outage gives a single tip.
void ShowGifWidget::handleTimeout() {
    DataManager* dm = DataManager::instance();
    if (!MySQLManager::instance()->isNetworkOnline()) {
        if (dm->networkWarningPending) {
            dm->networkWarningPending = false;
            showTip(tr("网络异常，请保证网络是否正常!"));
        }
    } else {
        dm->networkWarningPending = true;
    }
}

void ShowGifWidget::showTip(const QString& text) { ShowToopTipsForm::ask(this, tr("提示"), text, tr("确定")); }

void ShowGifWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // m_dragStart holds the last global cursor position seen during the drag.
        m_dragStart = event->globalPos();
    }
    QDialog::mousePressEvent(event);
}

void ShowGifWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        // The window moves by the cursor's change since the last event, and that position becomes
        // the new reference.
        move(pos() + event->globalPos() - m_dragStart);
        m_dragStart = event->globalPos();
    }
    QDialog::mouseMoveEvent(event);
}

void ShowGifWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Only releasing the left button ends a drag.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
