// Build-time tool: renders the artwork sources into the images compiled into
// the program.
//
//   korvex-rasterise [options] OUT WIDTHxHEIGHT LAYER...
//
// LAYER is FILE.svg[@X,Y,W,H][=#RRGGBB]: the drawing is rendered into the
// given rectangle (whole image when omitted) and, with a colour, tinted in
// that single colour (line icons are drawn in one colour and recoloured per
// state). Layers are painted in order.
//
// Options:
//   --background #RRGGBB   fill before the layers (JPG and GIF always get one)
//   --frames N             animated GIF of N frames, the layers turned by
//                          360/N degrees per frame around the image centre
//   --delay CS             time per GIF frame in hundredths of a second
//   --quality Q            JPG quality (0..100)
//   --through-jpeg Q       the picture is compressed as JPG at quality Q and
//                          decoded again before it is written (a part of a
//                          JPG picture keeps its look pixel for pixel)
//   --rows FIRST,COUNT     only these rows of the picture are written
//   --outline absent|present  the home page's transmitter outline is drawn
//                          first (the program's own drawing code); with it
//                          no layer is needed, and .argb32 gets the pixels
//                          exactly as drawn
//   --text STRING          a line of text in the program's font (the family
//                          it picks, see ui/GuiLook.h) drawn over the layers,
//                          left-aligned and centred vertically as a label
//                          draws it; with it no layer is needed. A width of 0
//                          fits the picture to the text (as wide as a label
//                          showing it asks to be)
//   --font-size PX         its pixel size (default 12)
//   --weight normal|bold   its weight (default normal)
//   --colour #RRGGBB       its colour (default black)
//
// A PNG with a background is written opaque (no alpha channel). OUT ending
// in .rgb32 gets the bare pixels of an opaque picture, row after row, each a
// 32-bit 0xffRRGGBB in the machine's byte order (QImage::Format_RGB32), with
// no header: a program paints them from its resources without decoding.
// OUT ending in .argb32 gets the bare pixels of a picture with alpha the same
// way, premultiplied (QImage::Format_ARGB32_Premultiplied): exactly what the
// PNG of the same picture becomes once read and made a pixmap.

#include "GifWriter.h"
#include "ui/GuiLook.h"
#include "ui/TransmitterOutline.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Layer
{
    QString file;
    QRectF rect;     // empty: the whole image
    QColor tint;     // invalid: keep the drawing's own colours
};

int fail(const QString &message)
{
    std::fprintf(stderr, "korvex-rasterise: %s\n", qPrintable(message));
    return 1;
}

bool parseLayer(const QString &text, Layer *layer)
{
    static const QRegularExpression re(
        QStringLiteral("^([^@=]+)(?:@([-0-9.]+),([-0-9.]+),([0-9.]+),([0-9.]+))?(?:=(#[0-9A-Fa-f]{6,8}))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    layer->file = m.captured(1);
    if (!m.captured(2).isEmpty()) {
        layer->rect = QRectF(m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), m.captured(5).toDouble());
    }
    if (!m.captured(6).isEmpty())
        layer->tint = QColor(m.captured(6));
    return true;
}

// angle: degrees the drawing is turned around the image centre.
QImage renderLayer(QSvgRenderer &renderer, const Layer &layer, const QSize &size, qreal angle)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (angle != 0) {
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        painter.translate(centre);
        painter.rotate(angle);
        painter.translate(-centre);
    }
    renderer.render(&painter, layer.rect.isEmpty() ? QRectF(QPointF(0, 0), QSizeF(size)) : layer.rect);
    if (layer.tint.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.resetTransform();
        painter.fillRect(image.rect(), layer.tint);
    }
    painter.end();
    return image;
}

// The family the program draws in: the preferred one when installed, else
// the first installed stand-in (as GuiLook::fontFamily picks it).
QFont programFont(int pixelSize, bool bold)
{
    QStringList candidates{QString::fromLatin1(GuiLook::PreferredFamily)};
    for (const char *family : GuiLook::FallbackFamilies)
        candidates << QString::fromLatin1(family);
    const QStringList installed = QFontDatabase().families();
    QFont font;
    for (const QString &family : candidates) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font = QFont(family);
            break;
        }
    }
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

bool wantsText(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--text") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // The drawings hold no text: the image plugins need only the core
    // application object. Text needs the font database, offscreen.
    std::unique_ptr<QCoreApplication> application;
    if (wantsText(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application.reset(new QGuiApplication(argc, argv));
    } else {
        application.reset(new QCoreApplication(argc, argv));
    }
    QCoreApplication &app = *application;

    QStringList args = app.arguments().mid(1);
    QColor background;
    int frames = 0;
    int delay = 5;
    int quality = 92;
    int throughJpeg = -1;
    int firstRow = 0;
    int rowCount = -1;
    int outline = -1; // 0 absent, 1 present
    QString text;
    int fontSize = 12;
    bool bold = false;
    QColor colour(Qt::black);
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return fail(option + QStringLiteral(" needs a value"));
        const QString value = args.takeFirst();
        bool ok = true;
        if (option == QLatin1String("--background")) {
            background = QColor(value);
            ok = background.isValid();
        } else if (option == QLatin1String("--frames")) {
            frames = value.toInt(&ok);
            ok = ok && frames >= 1 && frames <= 360;
        } else if (option == QLatin1String("--delay")) {
            delay = value.toInt(&ok);
            ok = ok && delay >= 1 && delay <= 6000;
        } else if (option == QLatin1String("--quality")) {
            quality = value.toInt(&ok);
            ok = ok && quality >= 0 && quality <= 100;
        } else if (option == QLatin1String("--through-jpeg")) {
            throughJpeg = value.toInt(&ok);
            ok = ok && throughJpeg >= 0 && throughJpeg <= 100;
        } else if (option == QLatin1String("--rows")) {
            const QStringList parts = value.split(QLatin1Char(','));
            bool okCount = false;
            firstRow = parts.value(0).toInt(&ok);
            rowCount = parts.value(1).toInt(&okCount);
            ok = ok && okCount && parts.size() == 2 && firstRow >= 0 && rowCount >= 1;
        } else if (option == QLatin1String("--outline")) {
            ok = value == QLatin1String("absent") || value == QLatin1String("present");
            outline = value == QLatin1String("present") ? 1 : 0;
        } else if (option == QLatin1String("--text")) {
            text = value;
            ok = !text.isEmpty();
        } else if (option == QLatin1String("--font-size")) {
            fontSize = value.toInt(&ok);
            ok = ok && fontSize >= 4 && fontSize <= 400;
        } else if (option == QLatin1String("--weight")) {
            ok = value == QLatin1String("normal") || value == QLatin1String("bold");
            bold = value == QLatin1String("bold");
        } else if (option == QLatin1String("--colour")) {
            colour = QColor(value);
            ok = colour.isValid();
        } else {
            return fail(QStringLiteral("unknown option ") + option);
        }
        if (!ok)
            return fail(QStringLiteral("bad value for ") + option + QStringLiteral(": ") + value);
    }
    if (args.size() < (outline >= 0 || !text.isEmpty() ? 2 : 3))
        return fail(QStringLiteral("usage: korvex-rasterise [options] OUT WIDTHxHEIGHT LAYER..."));

    const QString out = args.takeFirst();
    const QStringList dims = args.takeFirst().split(QLatin1Char('x'));
    bool okW = false, okH = false;
    QSize size(dims.value(0).toInt(&okW), dims.value(1).toInt(&okH));
    const QFont font = text.isEmpty() ? QFont() : programFont(fontSize, bold);
    if (!text.isEmpty() && size.width() == 0) // as wide as a label showing the text asks to be
        // (at least one pixel: a machine without any font still builds)
        size.setWidth(qMax(1, QFontMetrics(font).boundingRect(QRect(0, 0, 8192, 8192),
                                                              Qt::AlignLeft | Qt::AlignVCenter, text).width()));
    if (dims.size() != 2 || !okW || !okH || size.width() < 1 || size.height() < 1
        || size.width() > 8192 || size.height() > 8192)
        return fail(QStringLiteral("bad size"));

    const QString suffix = QFileInfo(out).suffix().toLower();
    const bool gif = suffix == QLatin1String("gif");
    const bool jpg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    const bool raw = suffix == QLatin1String("rgb32");
    const bool rawAlpha = suffix == QLatin1String("argb32");
    if ((gif || jpg || raw) && !background.isValid())
        return fail(QStringLiteral("an opaque format needs --background"));
    if (frames > 0 && !gif)
        return fail(QStringLiteral("--frames needs a .gif output"));
    if (rowCount > 0 && firstRow + rowCount > size.height())
        return fail(QStringLiteral("--rows lie outside the picture"));
    if ((throughJpeg >= 0 || rowCount > 0) && gif)
        return fail(QStringLiteral("--through-jpeg and --rows need a still picture"));
    if (throughJpeg >= 0 && !background.isValid())
        return fail(QStringLiteral("--through-jpeg needs --background"));

    QList<Layer> layers;
    for (const QString &text : args) {
        Layer layer;
        if (!parseLayer(text, &layer))
            return fail(QStringLiteral("bad layer ") + text);
        if (!QSvgRenderer(layer.file).isValid())
            return fail(QStringLiteral("cannot read ") + layer.file);
        layers.append(layer);
    }

    const int count = gif ? qMax(1, frames) : 1;
    QList<QImage> images;
    for (int i = 0; i < count; ++i) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(background.isValid() ? background : QColor(Qt::transparent));
        QPainter painter(&image);
        if (outline >= 0)
            painter.drawImage(0, 0, TransmitterOutline::draw(outline == 1));
        for (const Layer &layer : layers) {
            QSvgRenderer renderer(layer.file);
            painter.drawImage(0, 0, renderLayer(renderer, layer, size, 360.0 * i / count));
        }
        if (!text.isEmpty()) {
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter.end();
        images.append(image);
    }

    if (gif) {
        QString error;
        if (!GifWriter::write(out, images, delay, &error))
            return fail(out + QStringLiteral(": ") + error);
        return 0;
    }
    QImage result = background.isValid() ? images.first().convertToFormat(QImage::Format_RGB32)
                                         : images.first().convertToFormat(QImage::Format_ARGB32);
    if (throughJpeg >= 0) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        if (!result.save(&buffer, "JPG", throughJpeg))
            return fail(QStringLiteral("cannot compress as JPG"));
        result = QImage::fromData(buffer.data(), "JPG").convertToFormat(QImage::Format_RGB32);
        if (result.size() != size)
            return fail(QStringLiteral("cannot decode the JPG again"));
    }
    if (rowCount > 0)
        result = result.copy(0, firstRow, size.width(), rowCount);
    if (rawAlpha) // through the PNG's own pixels, so both paint the same
        result = (outline >= 0 || !text.isEmpty()) && layers.isEmpty() && !background.isValid()
                     ? images.first()
                     : result.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (raw || rawAlpha) {
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write ") + out);
        for (int y = 0; y < result.height(); ++y) {
            const qint64 length = qint64(result.width()) * 4;
            if (file.write(reinterpret_cast<const char *>(result.constScanLine(y)), length) != length)
                return fail(QStringLiteral("cannot write ") + out);
        }
        return file.flush() ? 0 : fail(QStringLiteral("cannot write ") + out);
    }
    if (!result.save(out, jpg ? "JPG" : "PNG", jpg ? quality : -1))
        return fail(QStringLiteral("cannot write ") + out);
    return 0;
}
