#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>

class QApplication;
class QVariant;
class QWidget;

// The program's common look: compiled-in resources, the font (with a CJK
// fallback where the preferred family is missing) and the one shared style
// sheet every window and page draws from.
class GuiLook {
public:
    static constexpr const char* PreferredFamily = "Microsoft YaHei UI";
    // Installed families with Chinese glyphs that stand in for it, best first
    // (the start-up benchmark's yardstick draws its text in the same one).
    static constexpr const char* FallbackFamilies[] = {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei",
                                                       "Noto Sans"};

    // Registers the resources compiled into the GUI library.
    static void initResources();
    // Resources, font and style sheet for the whole application (see
    // startStyleSheet()).
    static void apply(QApplication& app);

    // The font family actually used: the preferred one when installed, else
    // the first installed fallback that has Chinese glyphs.
    static QString fontFamily();
    static QFont font(int pixelSize = 12);
    // A picture by its path, read in the format its name ends in (null when
    // it cannot be read). Left to guess, the image reader loads every image
    // plug-in to ask each whether it knows the file.
    static QPixmap picture(const QString& path);
    // A picture compiled in as bare pixels of `format`, `width` pixels a row
    // (see resources/Artwork.cmake): painted from the program's own data,
    // nothing decoded. Null when missing or compressed.
    static QImage barePixels(const QString& path, int width, QImage::Format format);
    // The same for a picture known by its height (its width fits the data).
    static QImage barePixelsOfHeight(const QString& path, int height, QImage::Format format);
    // The shared style sheet (empty when the resource is missing).
    static QString styleSheet();
    // Its blocks between [start] marks, in the sheet's order: all that the
    // start-up form and the main window's frame and home page draw from.
    static QString startStyleSheet();
    // apply() starts with the start blocks alone; the whole sheet comes into
    // force (once, for the whole application) when a widget is polished that
    // belongs to no form of the start (a form being a widget whose object
    // name is its class name, as the style sheet addresses them).
    static bool wholeStyleSheetApplied();
    static void applyWholeStyleSheet();
    // Sets a dynamic property the style sheet reads (`selected`, `hovered`
    // ...) and polishes the widget again when the value changed. A widget
    // not polished yet reads it at its first polish: polishing under the
    // style sheet is costly, so it is not done twice.
    static void setStyleState(QWidget* widget, const char* name, const QVariant& value);
};
