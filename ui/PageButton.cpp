/*
 * Paints a push button with one of two pictures and then lets QPushButton draw the text on top.
 * Each picture is read on demand through GuiLook::barePixels and cached per state. setPictures
 * stores the paths and empties both caches, so the next paint reads the new files.
 */
#include "ui/PageButton.h"

#include "ui/GuiLook.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

PageButton::PageButton(QWidget* parent) : QPushButton(parent) {}

void PageButton::setPictures(const QString& normal, const QString& active) {
    m_normalPath = normal;
    m_activePath = active;
    m_normal = QImage();
    m_active = QImage();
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
    // A reference into the cache, so an image read here is kept for later paints; a file that
    // cannot be read stays null and is tried again on every paint.
    QImage& picture = active ? m_active : m_normal;
    if (picture.isNull())
        picture = GuiLook::barePixels(active ? m_activePath : m_normalPath, PictureWidth,
                                      QImage::Format_ARGB32_Premultiplied);
    if (!picture.isNull()) {
        // At the top, centred, under the text.
        QPainter painter(this);
        // Example: a button 140 wide with a picture 120 wide gives x = 10.
        painter.drawImage((width() - picture.width()) / 2, 0, picture);
    }
    QPushButton::paintEvent(event);
}
