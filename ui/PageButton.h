#pragma once

#include <QImage>
#include <QPushButton>
#include <QString>

// A bottom page button of the main window. It paints its own picture (the
// page's icon at the top of a 120 x 64 image): the plain picture while its
// page is selected (dynamic property `selected`) or the mouse is over it,
// the "No" picture otherwise; the style sheet draws its text over it.
// Painted by the button rather than as a style sheet background, the
// pictures are read once instead of each time the style works out the
// button's look for another state.
class PageButton : public QPushButton {
    Q_OBJECT
public:
    explicit PageButton(QWidget* parent = nullptr);

    static constexpr int PictureWidth = 120;

    // Resource paths of the pictures, bare premultiplied pixels PictureWidth
    // wide (painted from the program's data); each is read when first shown.
    void setPictures(const QString& normal, const QString& active);
    // Whether it shows the plain picture now (selected or under the mouse).
    bool showsActivePicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_normalPath;
    QString m_activePath;
    QImage m_normal;
    QImage m_active;
};
