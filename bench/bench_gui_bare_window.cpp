// The yardsticks of the interface measurements: the widget toolkit showing
// one 1016 x 626 window, reporting like `korvex-assistant --measure-ms`
// (figures taken once the window has painted).
// Plain, the window is empty and draws no text. With --label it shows one
// line of Chinese in the program's font, so that it pays for the font
// database and for shaping and drawing text as the program does.
//
//   bench_gui_bare_window [--label] --measure-ms N
#include "ui/FirstPaintReport.h"
#include "ui/GuiLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

#include <memory>

namespace {
// The family the program picks (GuiLook::fontFamily), found the same way.
QString programFamily() {
    QStringList candidates{QString::fromLatin1(GuiLook::PreferredFamily)};
    for (const char* family : GuiLook::FallbackFamilies)
        candidates << QString::fromLatin1(family);
    const QStringList installed = QFontDatabase().families();
    for (const QString& family : candidates)
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    return QApplication::font().family();
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int measureIndex = args.indexOf(QStringLiteral("--measure-ms"));
    const int idleMs = measureIndex > 0 ? args.value(measureIndex + 1).toInt() : 0;
    std::unique_ptr<QWidget> w;
    if (args.contains(QStringLiteral("--label"))) {
        QFont font(programFamily());
        font.setPixelSize(12);
        app.setFont(font);
        w = std::make_unique<QLabel>(QStringLiteral("未检测到联机设备，请将设备连接电脑再试！"));
    } else {
        w = std::make_unique<QWidget>();
    }
    w->resize(1016, 626);
    new FirstPaintReport(w.get(), idleMs);
    w->show();
    return app.exec();
}
