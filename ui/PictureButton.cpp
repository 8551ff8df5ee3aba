/*
 * Paints a push button with a normal or an active picture, then lets QPushButton draw any text
 * over it. Each picture is read once through GuiLook::barePixels at the width given with the paths
 * and kept in a mutable cache. setTitleLook maps each title look to a pair of resource files and a
 * width, and createTitleButton builds on it to make a fixed square button. paintEvent,
 * currentPicture and sizeHint all read through the same cache in picture().
 */
#include "ui/PictureButton.h"

#include "ui/GuiLook.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent) {}

void PictureButton::setPictures(const QString& normal, const QString& active, int width) {
    m_normalPath = normal;
    m_activePath = active;
    m_width = width;
    // Emptied so the new paths are read on the next use.
    m_normal = QImage();
    m_active = QImage();
    update();
}

PictureButton* PictureButton::createTitleButton(TitleLook look, const QString& objectName, const QString& toolTip,
                                               QWidget* parent) {
    auto* button = new PictureButton(parent);
    button->setTitleLook(look);
    button->setObjectName(objectName);
    // setTitleLook has just set m_width, so the button is 32 or 28 pixels square, depending on the
    // look.
    button->setFixedSize(button->m_width, button->m_width);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(toolTip);
    return button;
}

void PictureButton::setTitleLook(TitleLook look) {
    const auto img = [](const char* name) { return QStringLiteral(":/Img/") + QLatin1String(name); };
    switch (look) {
    case TitleLook::MinimiseOnDark:
        setPictures(img("miniBtn.argb32"), img("miniBtnMouse.argb32"), TitlePictureWidth);
        break;
    case TitleLook::MinimiseOnDarkGreyHover:
        setPictures(img("miniBtn.argb32"), img("miniBtnGreyMouse.argb32"), TitlePictureWidth);
        break;
    case TitleLook::CloseOnDark:
        setPictures(img("closeBtn.argb32"), img("closeBtnMouse.argb32"), TitlePictureWidth);
        break;
    case TitleLook::SmallCloseOnDark:
        setPictures(img("closeBtnSmall.argb32"), img("closeBtnSmallMouse.argb32"), SmallTitlePictureWidth);
        break;
    case TitleLook::MinimiseOnLight:
        // The light looks share their hover pictures with the grey-hover minimise look and the
        // dark close look.
        setPictures(img("miniBtnLight.argb32"), img("miniBtnGreyMouse.argb32"), TitlePictureWidth);
        break;
    case TitleLook::CloseOnLight:
        setPictures(img("closeBtnLight.argb32"), img("closeBtnMouse.argb32"), TitlePictureWidth);
        break;
    }
}

bool PictureButton::showsActivePicture() const {
    if (property("selected").toBool())
        return true;
    // The state the style sheet's :hover reads.
    QStyleOptionButton option;
    initStyleOption(&option);
    return option.state & QStyle::State_MouseOver;
}

const QImage& PictureButton::picture(bool active) const {
    // The mutable members let this const method fill the cache. A file that cannot be read stays
    // null and is read again at the next call.
    QImage& picture = active ? m_active : m_normal;
    if (picture.isNull())
        picture = GuiLook::barePixels(active ? m_activePath : m_normalPath, m_width,
                                      QImage::Format_ARGB32_Premultiplied);
    return picture;
}

QImage PictureButton::currentPicture() const { return picture(showsActivePicture()); }

QSize PictureButton::sizeHint() const {
    if (!text().isEmpty())
        return QPushButton::sizeHint();
    // Example: a base hint of 20 x 20 and a 32 x 32 picture give 32 x 32; a larger base hint is
    // kept.
    return QPushButton::sizeHint().expandedTo(picture(false).size());
}

void PictureButton::paintEvent(QPaintEvent* event) {
    const QImage& shown = picture(showsActivePicture());
    if (!shown.isNull()) {
        // At the top, centred, under the text.
        QPainter painter(this);
        painter.drawImage((width() - shown.width()) / 2, 0, shown);
    }
    QPushButton::paintEvent(event);
}
