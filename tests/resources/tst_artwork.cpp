#include <QtTest>

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QResource>

#include <cstring>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

// The pictures the windows address by resource path: each must be compiled
// in, decode, and have the size the layouts are made for.
class TestArtwork : public QObject
{
    Q_OBJECT

private slots:
    void pictureLoads_data();
    void pictureLoads();
    void frameStripsAreBarePixels_data();
    void frameStripsAreBarePixels();
    void barePicturesMatchTheirPng_data();
    void barePicturesMatchTheirPng();
    void arrowPicturesAreBarePixels();
    void titleButtonPictures_data();
    void titleButtonPictures();
    void pageButtonStatesDiffer_data();
    void pageButtonStatesDiffer();
    void progressAnimationMoves();
    void appIconIsScalable();
    void listedFilesMatchResources();

private:
    static QStringList expectedPaths();
};

namespace {

struct Expected
{
    const char *path;
    int width;
    int height;
    bool opaque;
};

const Expected kPictures[] = {
    {":/Img/HomeWidget.png", 120, 64, false},
    {":/Img/HomeWidgetNo.png", 120, 64, false},
    {":/Img/DevicesWidget.png", 120, 64, false},
    {":/Img/DevicesWidgetNo.png", 120, 64, false},
    {":/Img/RepairWidget.png", 120, 64, false},
    {":/Img/RepairWidgetNo.png", 120, 64, false},
    {":/Img/FAQuestionWidget.png", 120, 64, false},
    {":/Img/FAQuestionWidgetNo.png", 120, 64, false},
    {":/Img/ProdectWidget.png", 120, 64, false},
    {":/Img/ProdectWidgetNo.png", 120, 64, false},
    {":/Img/personMain.png", 24, 24, false},
    {":/Img/personMainMouse.png", 24, 24, false},
    {":/Img/progressForm.png", 460, 260, false},
    {":/Img/lastPhono.gif", 64, 64, true},
    {":/Img/newGroundBack.png", 440, 600, false},
    {":/Img/english.png", 36, 24, true},
    {":/Img/chinese.png", 36, 24, true},
    {":/Img/delete.png", 20, 20, false},
    {":/Img/reportPicture.png", 840, 72, false},
    {":/Img/tipsBack.png", 420, 220, false},
    {":/Img/closeBtn.png", 32, 32, false},
    {":/Img/closeBtnMouse.png", 32, 32, false},
    {":/Img/miniBtn.png", 32, 32, false},
    {":/Img/miniBtnMouse.png", 32, 32, false},
    {":/Img/appIcon.png", 256, 256, false},
};

// The main window's background rows, painted from bare pixels.
// Bare premultiplied pixels of a picture with alpha, beside its PNG.
struct BarePicture
{
    const char *path;
    const char *png;
};

const BarePicture kBarePictures[] = {
    {":/Img/HomeWidget.argb32", ":/Img/HomeWidget.png"},
    {":/Img/HomeWidgetNo.argb32", ":/Img/HomeWidgetNo.png"},
    {":/Img/DevicesWidget.argb32", ":/Img/DevicesWidget.png"},
    {":/Img/DevicesWidgetNo.argb32", ":/Img/DevicesWidgetNo.png"},
    {":/Img/RepairWidget.argb32", ":/Img/RepairWidget.png"},
    {":/Img/RepairWidgetNo.argb32", ":/Img/RepairWidgetNo.png"},
    {":/Img/FAQuestionWidget.argb32", ":/Img/FAQuestionWidget.png"},
    {":/Img/FAQuestionWidgetNo.argb32", ":/Img/FAQuestionWidgetNo.png"},
    {":/Img/ProdectWidget.argb32", ":/Img/ProdectWidget.png"},
    {":/Img/ProdectWidgetNo.argb32", ":/Img/ProdectWidgetNo.png"},
    {":/Img/personMain.argb32", ":/Img/personMain.png"},
    {":/Img/personMainMouse.argb32", ":/Img/personMainMouse.png"},
    {":/Img/closeBtn.argb32", ":/Img/closeBtn.png"},
    {":/Img/closeBtnMouse.argb32", ":/Img/closeBtnMouse.png"},
    {":/Img/miniBtn.argb32", ":/Img/miniBtn.png"},
    {":/Img/miniBtnMouse.argb32", ":/Img/miniBtnMouse.png"},
};

// Bare premultiplied pixels with no PNG beside them: the home page's round
// arrow buttons, normal and under the mouse.
const char *const kArrowPictures[] = {":/Img/turnLeft.argb32", ":/Img/turnLeftMouse.argb32",
                                      ":/Img/turnRight.argb32", ":/Img/turnRightMouse.argb32"};

// The title-row buttons' pictures in every tint: the symbol alone in the
// row's secondary colour, or white over the backdrop under the mouse. The
// main window's are beside PNGs above as well.
struct TitlePicture
{
    const char *path;
    int size;
    bool hover;
    QRgb colour; // the symbol's, or the hover backdrop's with its alpha
};

const TitlePicture kTitlePictures[] = {
    {":/Img/miniBtn.argb32", 32, false, 0xFFA9B6C8},
    {":/Img/closeBtn.argb32", 32, false, 0xFFA9B6C8},
    {":/Img/miniBtnMouse.argb32", 32, true, 0x24FFFFFF},
    {":/Img/closeBtnMouse.argb32", 32, true, 0xFFE5484D},
    {":/Img/miniBtnLight.argb32", 32, false, 0xFF6B7280},
    {":/Img/closeBtnLight.argb32", 32, false, 0xFF6B7280},
    {":/Img/miniBtnGreyMouse.argb32", 32, true, 0x78A9B6C8},
    {":/Img/closeBtnSmall.argb32", 28, false, 0xFFA9B6C8},
    {":/Img/closeBtnSmallMouse.argb32", 28, true, 0xFFE5484D},
};

// Drawn at build time by the program's own code (ui.homepage compares the
// outline with that drawing) or in its font (ui.mainwidget compares the name
// with a label's text).
const char *const kDrawnPictures[] = {":/Img/deviceAbsent.argb32", ":/Img/logo.argb32"};

const Expected kFrameStrips[] = {
    {":/Img/frameTop.rgb32", 1016, 48, true},
    {":/Img/frameBottom.rgb32", 1016, 72, true},
};

// Share of pixels that carry some paint: an empty or wholly transparent
// rendering (a layer that failed to draw) shows up as 0.
double paintedShare(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) > 0)
                ++painted;
        }
    }
    return double(painted) / (argb.width() * argb.height());
}

int distinctColours(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(argb.pixel(x, y));
    }
    return colours.size();
}

} // namespace

QStringList TestArtwork::expectedPaths()
{
    QStringList paths;
    for (const Expected &e : kPictures)
        paths << QString::fromLatin1(e.path);
    for (const Expected &e : kFrameStrips)
        paths << QString::fromLatin1(e.path);
    for (const BarePicture &e : kBarePictures)
        paths << QString::fromLatin1(e.path);
    for (const char *path : kDrawnPictures)
        paths << QString::fromLatin1(path);
    for (const char *path : kArrowPictures)
        paths << QString::fromLatin1(path);
    for (const TitlePicture &e : kTitlePictures)
        paths << QString::fromLatin1(e.path);
    // The main window's title pictures are in two lists.
    paths.removeDuplicates();
    return paths;
}

void TestArtwork::pictureLoads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("opaque");
    for (const Expected &e : kPictures)
        QTest::newRow(e.path) << QString::fromLatin1(e.path) << QSize(e.width, e.height) << e.opaque;
}

void TestArtwork::pictureLoads()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, opaque);

    QVERIFY2(QFile::exists(path), qPrintable(path));
    QImageReader reader(path);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    const double share = paintedShare(image);
    if (opaque)
        QCOMPARE(share, 1.0);
    else
        QVERIFY2(share > 0.01, qPrintable(QString::number(share)));
    // A picture of one flat colour is a failed rendering, not artwork.
    QVERIFY(distinctColours(image) > 2);
}

void TestArtwork::frameStripsAreBarePixels_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const Expected &e : kFrameStrips)
        QTest::newRow(e.path) << QString::fromLatin1(e.path) << QSize(e.width, e.height);
}

void TestArtwork::frameStripsAreBarePixels()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // Compressed, the window could not paint them from the program's data.
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    QCOMPARE(resource.size(), qint64(size.width()) * size.height() * 4);
    // Read into an image of its own: the resource's bytes need not lie on a
    // 32-bit boundary.
    QImage strip(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(strip.scanLine(y), resource.data() + qint64(y) * size.width() * 4, size_t(size.width()) * 4);
    // Opaque words (0xffRRGGBB in the machine's order) of the frame's dark
    // colours, with the artwork's gradient and lines on them.
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb pixel = strip.pixel(x, y);
            QCOMPARE(qAlpha(pixel), 255);
            QVERIFY2(qGray(pixel) < 96, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY(distinctColours(strip) > 2);
}

void TestArtwork::barePicturesMatchTheirPng_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("png");
    for (const BarePicture &e : kBarePictures)
        QTest::newRow(e.path) << QString::fromLatin1(e.path) << QString::fromLatin1(e.png);
}

void TestArtwork::barePicturesMatchTheirPng()
{
    QFETCH(QString, path);
    QFETCH(QString, png);
    // Painted instead of the PNG, they must paint the same: the PNG's pixels
    // as a pixmap holds them (premultiplied), uncompressed in the program.
    const QImage expected = QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(!expected.isNull(), qPrintable(png));
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    QCOMPARE(resource.size(), qint64(expected.width()) * expected.height() * 4);
    QImage bare(expected.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bare.height(); ++y)
        std::memcpy(bare.scanLine(y), resource.data() + qint64(y) * bare.width() * 4, size_t(bare.width()) * 4);
    QCOMPARE(bare, expected);
}

void TestArtwork::arrowPicturesAreBarePixels()
{
    QList<QImage> pictures;
    for (const char *path : kArrowPictures) {
        const QResource resource(QString::fromLatin1(path));
        QVERIFY2(resource.isValid(), path);
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        QCOMPARE(resource.size(), qint64(40) * 40 * 4);
        QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 40; ++y)
            std::memcpy(picture.scanLine(y), resource.data() + qint64(y) * 40 * 4, 40 * 4);
        // A round button: the corners clear, the middle covered.
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(picture.pixel(39, 39)), 0);
        QVERIFY2(qAlpha(picture.pixel(20, 3)) > 100, path);
        QVERIFY2(paintedShare(picture) > 0.7 && paintedShare(picture) < 0.85, path);
        QVERIFY(distinctColours(picture) > 2);
        pictures << picture;
    }
    // Each arrow changes under the mouse; left and right point apart.
    QVERIFY(pictures[0] != pictures[1]);
    QVERIFY(pictures[2] != pictures[3]);
    QVERIFY(pictures[0] != pictures[2]);
    // The left arrow's tip lies where the right one has only its backdrop,
    // and the other way round.
    QVERIFY(qGray(pictures[0].pixel(16, 20)) > qGray(pictures[2].pixel(16, 20)) + 60);
    QVERIFY(qGray(pictures[2].pixel(23, 20)) > qGray(pictures[0].pixel(23, 20)) + 60);
}

void TestArtwork::titleButtonPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<QColor>("colour");
    for (const TitlePicture &e : kTitlePictures)
        QTest::newRow(e.path) << QString::fromLatin1(e.path) << e.size << e.hover << QColor::fromRgba(e.colour);
}

void TestArtwork::titleButtonPictures()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(bool, hover);
    QFETCH(QColor, colour);
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    QCOMPARE(resource.size(), qint64(size) * size * 4);
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        std::memcpy(picture.scanLine(y), resource.data() + qint64(y) * size * 4, size_t(size) * 4);

    // The corners stay clear (the backdrop is a rounded square inside).
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(size - 1, size - 1)), 0);
    // Beside the symbol: nothing, or the backdrop in its colour.
    const QColor backdrop = QColor::fromRgba(qUnpremultiply(picture.pixel(4, size / 2)));
    if (hover) {
        for (int channel : {backdrop.red() - colour.red(), backdrop.green() - colour.green(),
                            backdrop.blue() - colour.blue(), backdrop.alpha() - colour.alpha()})
            QVERIFY2(qAbs(channel) <= 3, qPrintable(backdrop.name(QColor::HexArgb)));
    } else {
        QCOMPARE(backdrop.alpha(), 0);
    }

    // The symbol: every well covered pixel in its colour (white over a
    // backdrop), and the symbol's extent centred in the picture.
    const QRgb backdropPremultiplied = picture.pixel(4, size / 2);
    const QColor symbolColour = hover ? QColor(Qt::white) : colour;
    QRect extent;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb p = picture.pixel(x, y);
            const bool inSymbol = hover ? qGray(p) > qGray(backdropPremultiplied) + 60 : qAlpha(p) > 0;
            if (!inSymbol)
                continue;
            extent |= QRect(x, y, 1, 1);
            if (!hover && qAlpha(p) > 128) {
                const QColor c = QColor::fromRgba(qUnpremultiply(p));
                QVERIFY2(qAbs(c.red() - symbolColour.red()) <= 3 && qAbs(c.green() - symbolColour.green()) <= 3 &&
                             qAbs(c.blue() - symbolColour.blue()) <= 3,
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(c.name()).arg(x).arg(y)));
            }
        }
    }
    QVERIFY2(extent.width() >= 8 && extent.width() <= 16, qPrintable(QString::number(extent.width())));
    QVERIFY2(qAbs(extent.left() + extent.right() - (size - 1)) <= 1,
             qPrintable(QStringLiteral("%1..%2").arg(extent.left()).arg(extent.right())));
    QVERIFY2(qAbs(extent.top() + extent.bottom() - (size - 1)) <= 1,
             qPrintable(QStringLiteral("%1..%2").arg(extent.top()).arg(extent.bottom())));
}

void TestArtwork::pageButtonStatesDiffer_data()
{
    QTest::addColumn<QString>("page");
    for (const char *page : {"Home", "Devices", "Repair", "FAQuestion", "Prodect"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void TestArtwork::pageButtonStatesDiffer()
{
    QFETCH(QString, page);
    const QImage selected(QStringLiteral(":/Img/%1Widget.png").arg(page));
    const QImage unselected(QStringLiteral(":/Img/%1WidgetNo.png").arg(page));
    QVERIFY(!selected.isNull());
    QVERIFY(!unselected.isNull());
    QVERIFY(selected != unselected);

    // The icon is the same drawing in both states: it covers the same pixels
    // of the icon area, only the colour and the backdrop change.
    const QRect iconArea(48, 8, 24, 24);
    const QImage a = unselected.copy(iconArea).convertToFormat(QImage::Format_ARGB32);
    int iconPixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(a.pixel(x, y)) > 128)
                ++iconPixels;
        }
    }
    QVERIFY(iconPixels > 20);
    // Nothing of the unselected state lies outside the icon area, so the
    // widget's own text below it stays readable in either language.
    const QImage whole = unselected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            if (!iconArea.adjusted(-1, -1, 1, 1).contains(x, y))
                QCOMPARE(qAlpha(whole.pixel(x, y)), 0);
        }
    }
}

void TestArtwork::progressAnimationMoves()
{
    // Every frame decodes to the full picture: a fault in the encoder's code
    // stream shows as a short read or a frame of garbage colours.
    QImageReader reader(QStringLiteral(":/Img/lastPhono.gif"));
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.loopCount(), -1); // endless
    const int count = reader.imageCount();
    QVERIFY(count > 1);
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        const QImage frame = reader.read();
        QVERIFY2(!frame.isNull(), qPrintable(reader.errorString()));
        QVERIFY(reader.nextImageDelay() > 0);
        frames << frame.convertToFormat(QImage::Format_RGB32);
    }
    const QColor card(0xF5, 0xF7, 0xFA);
    const QColor accent(0x1E, 0x7B, 0xFF);
    for (const QImage &frame : frames) {
        QCOMPARE(frame.size(), QSize(64, 64));
        // Corners keep the card colour the dialogs are painted in.
        for (const QPoint &p : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63)})
            QCOMPARE(QColor(frame.pixel(p)), card);
        // The turning arc is there in full accent somewhere.
        bool found = false;
        for (int y = 0; y < 64 && !found; ++y) {
            for (int x = 0; x < 64 && !found; ++x)
                found = QColor(frame.pixel(x, y)) == accent;
        }
        QVERIFY(found);
    }
    QVERIFY(frames.first() != frames.at(count / 4));
    // A quarter turn later the arc stands where the first frame had it a
    // quarter turn on: the frame turned back matches the first one.
    QTransform back;
    back.translate(32, 32).rotate(-90).translate(-32, -32);
    const QImage turned = frames.at(count / 4).transformed(back);
    int differing = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (qAbs(qGray(turned.pixel(x, y)) - qGray(frames.first().pixel(x, y))) > 40)
                ++differing;
        }
    }
    QVERIFY2(differing < 64, qPrintable(QString::number(differing)));
}

void TestArtwork::appIconIsScalable()
{
    QSvgRenderer renderer(QStringLiteral(":/Img/appIcon.svg"));
    QVERIFY(renderer.isValid());
    QImage small(16, 16, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    QPainter painter(&small);
    renderer.render(&painter);
    painter.end();
    QVERIFY(paintedShare(small) > 0.5);
}

void TestArtwork::listedFilesMatchResources()
{
    // The generated list and the compiled resources agree: no picture is
    // listed but missing, none compiled in that nobody expects.
    QFile qrc(QStringLiteral(KORVEX_ARTWORK_QRC_PATH));
    QVERIFY(qrc.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&qrc);
    QStringList listed;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString text = xml.readElementText();
            listed << QStringLiteral(":/") + (alias.isEmpty() ? text : alias);
        }
    }
    QVERIFY(!xml.hasError());
    QStringList expected = expectedPaths();
    expected << QStringLiteral(":/Img/appIcon.svg");
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestArtwork test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_artwork.moc"
