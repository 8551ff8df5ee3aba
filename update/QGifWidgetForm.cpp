/*
 * Builds a frameless, application-modal dialog that shows one animation file through a QMovie in a
 * centred label, with a play/pause toggle and a close button. The movie starts at construction
 * when it is valid; otherwise the label shows a message. restyleStart keeps the toggle's text and
 * "playing" property in step with m_playing, which starts true. Closing pauses, detaches and
 * schedules the movie's deletion, and WindowDrag moves the frameless window by mouse.
 */
#include "update/QGifWidgetForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

QGifWidgetForm::QGifWidgetForm(const QString& path, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QGifWidgetForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("更新帮助"));

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("gifLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumSize(320, 200);
    m_start = new QPushButton(this);
    m_start->setObjectName(QStringLiteral("start"));
    m_sure = new QPushButton(tr("关闭"), this);
    m_sure->setObjectName(QStringLiteral("sureBtn"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_sure);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 1);
    layout->addLayout(buttons);

    // The movie is parented to the dialog, so it is deleted with the dialog even if the close
    // button never ran.
    m_movie = new QMovie(path, QByteArray(), this);
    if (m_movie->isValid()) {
        m_label->setMovie(m_movie);
        m_movie->start();
    } else {
        m_label->setText(tr("无法显示此动画"));
    }
    connect(m_start, &QPushButton::clicked, this, &QGifWidgetForm::on_start_clicked);
    connect(m_sure, &QPushButton::clicked, this, &QGifWidgetForm::on_sureBtn_clicked);
    restyleStart();
}

// Unpolish then polish makes style sheet rules that select on the "playing" property apply again;
// without them the button keeps its old look.
void QGifWidgetForm::restyleStart() {
    m_start->setText(m_playing ? tr("暂停") : tr("播放"));
    m_start->setProperty("playing", m_playing);
    m_start->style()->unpolish(m_start);
    m_start->style()->polish(m_start);
}

void QGifWidgetForm::on_start_clicked() {
    // m_movie is a QPointer that the close button sets to null, so after closing the toggle does
    // nothing.
    if (!m_movie)
        return;
    m_playing = !m_playing;
    // Paused is the inverse of playing: from playing true, a click sets it false and pauses the
    // movie.
    m_movie->setPaused(!m_playing);
    restyleStart();
}

void QGifWidgetForm::on_sureBtn_clicked() {
    if (m_movie) {
        m_movie->setPaused(true);
        // The label lets go of the movie before deleteLater, so it never draws from a movie
        // pending deletion.
        m_label->setMovie(nullptr);
        m_movie->deleteLater();
        m_movie = nullptr;
    }
    close();
}

void QGifWidgetForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres on the parent: for a parent centre at global (500,400) and a 320x240 dialog (rect
    // centre (159,119)) the dialog moves to (341,281).
    if (parentWidget())
        move(parentWidget()->mapToGlobal(parentWidget()->rect().center()) - rect().center());
}

void QGifWidgetForm::mousePressEvent(QMouseEvent* event) {
    m_drag.press(event);
    QDialog::mousePressEvent(event);
}
void QGifWidgetForm::mouseMoveEvent(QMouseEvent* event) {
    m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}
void QGifWidgetForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QDialog::mouseReleaseEvent(event);
}
