/*
 * Builds a frameless, application-modal dialog that plays one local video through a QMediaPlayer,
 * a one-entry QMediaPlaylist and a QVideoWidget, with a play/pause toggle, a close button and an
 * error label. Playback starts at the end of construction, and player errors write the player's
 * error string into the label. The close button pauses the player, schedules its deletion and
 * clears the QPointer, so later toggles, errors and the destructor skip it; otherwise the
 * destructor stops it. On showing, the dialog centres itself on the visible main window.
 */
#include "update/QVideoWidgetForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlaylist>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
// Returns the first visible top-level widget whose object name is "MainWidget", else the fallback,
// which may be null.
QWidget* mainWindowOf(QWidget* fallback) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MainWidget") && w->isVisible())
            return w;
    return fallback;
}
} // namespace

QVideoWidgetForm::QVideoWidgetForm(const QString& path, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVideoWidgetForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("更新帮助"));
    resize(720, 480);

    m_video = new QVideoWidget(this);
    m_video->setObjectName(QStringLiteral("videoWidget"));
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("inforLabel"));
    m_errorLabel->setWordWrap(true);
    m_start = new QPushButton(this);
    m_start->setObjectName(QStringLiteral("start"));
    m_sure = new QPushButton(tr("关闭"), this);
    m_sure->setObjectName(QStringLiteral("sureBtn"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_errorLabel, 1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_sure);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_video, 1);
    layout->addLayout(buttons);

    m_player = new QMediaPlayer(this);
    // The playlist is parented to the player, so it goes when the player is deleted.
    m_playlist = new QMediaPlaylist(m_player);
    m_playlist->addMedia(QUrl::fromLocalFile(path));
    m_playlist->setCurrentIndex(0);
    m_player->setPlaylist(m_playlist);
    m_player->setVideoOutput(m_video);
    // QOverload picks the error signal, because in Qt 5 QMediaPlayer::error names both a signal
    // and a getter.
    connect(m_player.data(), QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            &QVideoWidgetForm::onPlayerError);
    connect(m_start, &QPushButton::clicked, this, &QVideoWidgetForm::on_start_clicked);
    connect(m_sure, &QPushButton::clicked, this, &QVideoWidgetForm::onSureBtnFun);
    restyleStart();
    // Playback starts only after the error signal is connected, so a failure at start still
    // reaches the label.
    m_player->play();
}

QVideoWidgetForm::~QVideoWidgetForm() {
    // Skipped when the close button has already handed the player to deleteLater and nulled the
    // pointer.
    if (m_player)
        m_player->stop();
}

void QVideoWidgetForm::restyleStart() {
    m_start->setText(m_playing ? tr("暂停") : tr("播放"));
    m_start->setProperty("playing", m_playing);
    m_start->style()->unpolish(m_start);
    m_start->style()->polish(m_start);
}

void QVideoWidgetForm::on_start_clicked() {
    if (!m_player)
        return;
    m_playing = !m_playing;
    if (m_playing)
        m_player->play();
    else
        m_player->pause();
    restyleStart();
}

void QVideoWidgetForm::onSureBtnFun() {
    if (m_player) {
        // Pausing stops output right away; deletion itself waits for the event loop.
        m_player->pause();
        m_player->deleteLater();
        m_player = nullptr;
    }
    close();
}

void QVideoWidgetForm::onPlayerError(QMediaPlayer::Error error) {
    // After closing, m_player is null, so late errors from the pending-deletion player leave the
    // label unchanged.
    if (error == QMediaPlayer::NoError || !m_player)
        return;
    // A missing decoder or a broken file: say so instead of a black window.
    m_errorLabel->setText(tr("无法播放此视频：%1").arg(m_player->errorString()));
}

void QVideoWidgetForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres on the main window, or on the parent when no main window is visible; with neither,
    // the position is left as it is.
    if (QWidget* main = mainWindowOf(parentWidget()))
        move(main->mapToGlobal(main->rect().center()) - rect().center());
}

void QVideoWidgetForm::mousePressEvent(QMouseEvent* event) {
    m_drag.press(event);
    QDialog::mousePressEvent(event);
}
void QVideoWidgetForm::mouseMoveEvent(QMouseEvent* event) {
    m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}
void QVideoWidgetForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QDialog::mouseReleaseEvent(event);
}
