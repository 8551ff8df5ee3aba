/*
 * Sets up the application's look: the resources, a font family chosen from the installed fonts,
 * pictures and raw pixel data from resources, and the style sheet. apply() first sets only the
 * start blocks of the sheet. It also installs a filter that puts the whole sheet in force at the
 * first polish of a widget outside the start forms. applyWholeStyleSheet() does this only once,
 * whether the filter or a direct call comes first.
 */
#include "ui/GuiLook.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QResource>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <QWidget>

// The artwork resource is named by the build (see the root CMakeLists).
#define KORVEX_INIT_NAMED_RESOURCE(name) Q_INIT_RESOURCE(name)

void GuiLook::initResources() {
    // The resources are registered once, however often this is called.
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
    // The candidate list is built once. The first installed candidate, compared without case,
    // wins; otherwise the application's current font family is used.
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
    // The format comes from the extension, with autodetection off. A path without a dot gives a
    // null pixmap.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QPixmap();
    QImageReader reader(path, path.mid(dot + 1).toLatin1().toLower());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

namespace {
// Bare pixels of `resource`, `width` a row; null unless they fill whole rows.
QImage barePixelsOf(const QResource& resource, int width, QImage::Format format) {
    // Each pixel takes four bytes, so width 10 makes 40-byte rows and a 400-byte resource gives 10
    // rows. Compressed resources are refused, since their data are not pixels.
    const qint64 rowBytes = qint64(width) * 4;
    if (width < 1 || !resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < rowBytes || resource.size() % rowBytes != 0)
        return QImage();
    // The image uses the resource's memory in place and is copied only when unaligned.
    const QImage image(resource.data(), width, int(resource.size() / rowBytes), int(rowBytes), format);
    // Pixels are read as 32-bit words: a picture that lies unaligned is copied.
    return reinterpret_cast<quintptr>(resource.data()) % alignof(quint32) == 0 ? image : image.copy();
}
} // namespace

QImage GuiLook::barePixels(const QString& path, int width, QImage::Format format) {
    return barePixelsOf(QResource(path), width, format);
}

QImage GuiLook::barePixelsOfHeight(const QString& path, int height, QImage::Format format) {
    const QResource resource(path);
    const qint64 columnBytes = qint64(height) * 4;
    // height < 1 is tested first, so the modulo never divides by zero. Height 8 makes 32-byte
    // columns, so 320 bytes give width 10.
    if (height < 1 || resource.size() % columnBytes != 0)
        return QImage();
    return barePixelsOf(resource, int(resource.size() / columnBytes), format);
}

QString GuiLook::styleSheet() {
    QFile f(QStringLiteral(":/qss/korvex.qss"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString GuiLook::startStyleSheet() {
    const QString sheet = styleSheet();
    const QString begin = QStringLiteral("/* [start] */");
    const QString end = QStringLiteral("/* [/start] */");
    QString out;
    // Joins the text between each start marker and its end marker. A start marker without an end
    // marker stops the search.
    for (int from = sheet.indexOf(begin); from >= 0; from = sheet.indexOf(begin, from)) {
        from += begin.size();
        const int to = sheet.indexOf(end, from);
        if (to < 0)
            break;
        out += sheet.midRef(from, to - from);
        from = to + end.size();
    }
    return out;
}

namespace {
bool wholeSheetApplied = false;

// The forms the start blocks are written for.
bool drawsFromStartBlocks(const QWidget* widget) {
    // Finds the nearest widget, itself or an ancestor, whose objectName equals its class name, and
    // decides by that form alone.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const char* className = w->metaObject()->className();
        if (w->objectName() == QLatin1String(className))
            return qstrcmp(className, "MainWidget") == 0 || qstrcmp(className, "QHomeWidgetForm") == 0 ||
                   qstrcmp(className, "InitForm") == 0;
    }
    return false;
}

// Puts the whole sheet in force before the first widget that may need it
// is polished (the application's event filters see the polish request
// before the widget's style does).
class WholeSheetOnDemand : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // At the first polish of a widget outside the start forms, the filter removes itself and
        // applies the whole sheet.
        if (event->type() == QEvent::Polish && watched->isWidgetType() &&
            !drawsFromStartBlocks(static_cast<QWidget*>(watched))) {
            QCoreApplication::instance()->removeEventFilter(this);
            GuiLook::applyWholeStyleSheet();
        }
        return false;
    }
};
} // namespace

bool GuiLook::wholeStyleSheetApplied() { return wholeSheetApplied; }

void GuiLook::applyWholeStyleSheet() {
    if (wholeSheetApplied)
        return;
    // Applied only once; later calls return at once.
    wholeSheetApplied = true;
    qApp->setStyleSheet(styleSheet());
}

void GuiLook::apply(QApplication& app) {
    initResources();
    // Forms name the preferred family; where it is missing the fallbacks stand
    // in, so Chinese never turns into empty boxes.
    QFont::insertSubstitutions(QString::fromLatin1(PreferredFamily), fallbacks());
    app.setFont(font(12));
    // When the whole sheet is already in force, it is set again and no filter is installed.
    if (wholeSheetApplied) {
        app.setStyleSheet(styleSheet());
        return;
    }
    app.setStyleSheet(startStyleSheet());
    // The filter is parented to the application, which owns it.
    app.installEventFilter(new WholeSheetOnDemand(&app));
}

void GuiLook::setStyleState(QWidget* widget, const char* name, const QVariant& value) {
    // An unchanged property does nothing. A changed property on an already polished widget leads
    // to unpolish and polish, so that style rules keyed on the property take effect.
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
