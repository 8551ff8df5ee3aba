#pragma once

#include "ui/WindowDrag.h"

#include <QDialog>
#include <QMediaPlayer>
#include <QPointer>
#include <QString>

class QLabel;
class QMediaPlaylist;
class QPushButton;
class QVideoWidget;

// The help video window: plays one local file at once; `start` toggles
// pause and play, `sureBtn` stops and closes. It lives in the help video
// module with the media libraries (HelpVideoWindow opens it).
class QVideoWidgetForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool playing READ isPlaying)
public:
    explicit QVideoWidgetForm(const QString& path, QWidget* parent = nullptr);
    ~QVideoWidgetForm() override;

    bool isPlaying() const { return m_playing; }
    QMediaPlayer* player() const { return m_player; }

public slots:
    void onSureBtnFun();
    void on_start_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyleStart();
    void onPlayerError(QMediaPlayer::Error error);

    QPointer<QMediaPlayer> m_player;
    QMediaPlaylist* m_playlist = nullptr;
    QVideoWidget* m_video = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_sure = nullptr;
    QLabel* m_errorLabel = nullptr;
    bool m_playing = true;
    WindowDrag m_drag;
};
