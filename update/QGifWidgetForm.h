#pragma once

#include "ui/WindowDrag.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
#include <QMovie>
class QPushButton;

// The help animation window: shows one local GIF at once; `start` toggles
// pause and play, `sureBtn` stops and closes.
class QGifWidgetForm : public QDialog {
    Q_OBJECT
public:
    explicit QGifWidgetForm(const QString& path, QWidget* parent = nullptr);

    bool isPlaying() const { return m_playing; }
    QMovie* movie() const { return m_movie; }

public slots:
    void on_sureBtn_clicked();
    void on_start_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyleStart();

    QPointer<QMovie> m_movie;
    QLabel* m_label = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_sure = nullptr;
    bool m_playing = true;
    WindowDrag m_drag;
};
