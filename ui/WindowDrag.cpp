#include "ui/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>

void WindowDrag::press(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_last = event->globalPos();
    m_dragging = true;
}

void WindowDrag::move(QWidget* window, const QMouseEvent* event) {
    if (!m_dragging)
        return;
    const QPoint now = event->globalPos();
    const QPoint delta = now - m_last;
    m_last = now;
    window->move(window->pos() + delta);
}

// No override cursor is pushed here: one pushed per release would pile up
// and hide every button's pointing-hand cursor for the rest of the run.
void WindowDrag::release() { m_dragging = false; }
