#include "ui/GuiLook.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <QWidget>

// The artwork resource is named by the build (see the root CMakeLists).
#define KORVEX_INIT_NAMED_RESOURCE(name) Q_INIT_RESOURCE(name)

void GuiLook::initResources() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(translations);
#ifdef KORVEX_ARTWORK_RESOURCE
    KORVEX_INIT_NAMED_RESOURCE(KORVEX_ARTWORK_RESOURCE);
#endif
}

namespace {
QStringList fallbacks() {
    QStringList out;
    for (const char* family : GuiLook::FallbackFamilies)
        out << QString::fromLatin1(family);
    return out;
}
} // namespace

QString GuiLook::fontFamily() {
    static const QStringList candidates = QStringList{QString::fromLatin1(PreferredFamily)} + fallbacks();
    const QStringList installed = QFontDatabase().families();
    for (const QString& family : candidates)
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    return QApplication::font().family();
}

QFont GuiLook::font(int pixelSize) {
    QFont f(fontFamily());
    f.setPixelSize(pixelSize);
    return f;
}

QPixmap GuiLook::picture(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QPixmap();
    QImageReader reader(path, path.mid(dot + 1).toLatin1().toLower());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QString GuiLook::styleSheet() {
    QFile f(QStringLiteral(":/qss/korvex.qss"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void GuiLook::apply(QApplication& app) {
    initResources();
    // Forms name the preferred family; where it is missing the fallbacks stand
    // in, so Chinese never turns into empty boxes.
    QFont::insertSubstitutions(QString::fromLatin1(PreferredFamily), fallbacks());
    app.setFont(font(12));
    app.setStyleSheet(styleSheet());
}

void GuiLook::setStyleState(QWidget* widget, const char* name, const QVariant& value) {
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
