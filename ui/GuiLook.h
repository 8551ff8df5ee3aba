#pragma once

#include <QFont>
#include <QString>

class QApplication;

// The program's common look: compiled-in resources, the font (with a CJK
// fallback where the preferred family is missing) and the one shared style
// sheet every window and page draws from.
class GuiLook {
public:
    static constexpr const char* PreferredFamily = "Microsoft YaHei UI";

    // Registers the resources compiled into the GUI library.
    static void initResources();
    // Resources, font and style sheet for the whole application.
    static void apply(QApplication& app);

    // The font family actually used: the preferred one when installed, else
    // the first installed fallback that has Chinese glyphs.
    static QString fontFamily();
    static QFont font(int pixelSize = 12);
    // The shared style sheet (empty when the resource is missing).
    static QString styleSheet();
};
