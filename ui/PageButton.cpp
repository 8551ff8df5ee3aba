#include "ui/PageButton.h"

#include "ui/GuiLook.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

PageButton::PageButton(QWidget* parent) : QPushButton(parent) {}

void PageButton::setPictures(const QString& normal, const QString& active) {
    m_normalPath = normal;
    m_activePath = active;
    m_normal = QPixmap();
    m_active = QPixmap();
    update();
}

bool PageButton::showsActivePicture() const {
    if (property("selected").toBool())
        return true;
    // The state the style sheet's :hover reads.
    QStyleOptionButton option;
    initStyleOption(&option);
    return option.state & QStyle::State_MouseOver;
}

void PageButton::paintEvent(QPaintEvent* event) {
    const bool active = showsActivePicture();
    QPixmap& picture = active ? m_active : m_normal;
    if (picture.isNull())
        picture = GuiLook::picture(active ? m_activePath : m_normalPath);
    if (!picture.isNull()) {
        // At the top, centred, under the text.
        QPainter painter(this);
        painter.drawPixmap((width() - picture.width()) / 2, 0, picture);
    }
    QPushButton::paintEvent(event);
}
