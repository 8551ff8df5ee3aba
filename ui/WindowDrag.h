#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moving a frameless window with the mouse: a left-button press stores the
// global position, each move shifts the window by the delta since the last
// position, the release ends it. Windows call it from their mouse handlers.
class WindowDrag {
public:
    void press(const QMouseEvent* event);
    void move(QWidget* window, const QMouseEvent* event);
    void release();
    bool isDragging() const { return m_dragging; }

private:
    QPoint m_last;
    bool m_dragging = false;
};
