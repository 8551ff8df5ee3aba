#pragma once

#include <QImage>
#include <QPushButton>
#include <QString>

// A button that paints its own picture, centred at its top: the "active"
// picture while it is selected (dynamic property `selected`) or the mouse is
// over it, the normal one otherwise; the style sheet draws any text over it.
// The bottom page buttons (the page's icon at the top of a 120 x 64 image),
// the title-row buttons of every window and the home page's arrows are
// such buttons.
// Painted by the button rather than as a style sheet background or a glyph,
// the pictures are read once instead of each time the style works out the
// button's look for another state, and no font is loaded for a symbol.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    // The bottom page buttons' pictures, 64 high.
    static constexpr int PageButtonPictureWidth = 120;
    // The title-row buttons' pictures (minimise and close), square.
    static constexpr int TitlePictureWidth = 32;
    // The tip dialog's smaller close button, square.
    static constexpr int SmallTitlePictureWidth = 28;
    // The home page's round arrow buttons, square.
    static constexpr int ArrowPictureWidth = 40;

    // The title-row buttons' looks: the symbol in the row's colour, and under
    // the mouse white over the hover backdrop (red for close; grey where the
    // row's minimise hover is grey).
    enum class TitleLook {
        MinimiseOnDark,
        MinimiseOnDarkGreyHover,
        CloseOnDark,
        SmallCloseOnDark,
        MinimiseOnLight,
        CloseOnLight,
    };

    explicit PictureButton(QWidget* parent = nullptr);

    // A title-row button built in code: `look`, square at its picture's
    // size, the pointing hand, the object name and (translated) tooltip.
    static PictureButton* createTitleButton(TitleLook look, const QString& objectName, const QString& toolTip,
                                            QWidget* parent);
    // Gives a title-row button its pictures.
    void setTitleLook(TitleLook look);
    // Resource paths of the pictures, bare premultiplied pixels `width`
    // wide (painted from the program's data); each is read when first shown.
    void setPictures(const QString& normal, const QString& active, int width);
    // Whether it shows the active picture now (selected or under the mouse).
    bool showsActivePicture() const;
    // The picture it shows now (null when it cannot be read).
    QImage currentPicture() const;
    // Without text, at least as large as its picture: a style sheet's
    // "min-height: 0" leaves the height to the hint, which for an empty
    // button is less than the picture's.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture of one state, read on first use (null when unreadable).
    const QImage& picture(bool active) const;

    QString m_normalPath;
    QString m_activePath;
    int m_width = 0;
    mutable QImage m_normal;
    mutable QImage m_active;
};
