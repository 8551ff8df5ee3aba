/*
 * Checks the title-row picture buttons of the program's top-level windows against the look the
 * whole style sheet gives them. Each data row names a window, the button's object name, its square
 * size, the symbol colour and the hover colour. A case builds the window, applies GuiLook's whole
 * sheet, and reads single pixels of the button through grab. It then moves the mouse onto the
 * button and off again, comparing the backdrop with the hover colour blended over the unhovered
 * pixel. A scope guard clears the sheet at the end of each case.
 */
#include "model/InputWidgetForm.h"
#include "net/ShowGifWidget.h"
#include "service/PersoonlyClassForm.h"
#include "service/ShowWidgetForm.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/InforForm.h"
#include "ui/InitForm.h"
#include "ui/MainWidget.h"
#include "ui/OffineForm.h"
#include "ui/OnLineForm.h"
#include "ui/PictureButton.h"
#include "ui/QLoginForm.h"
#include "ui/ShowToopTipsForm.h"

#include <QColor>
#include <QScopeGuard>
#include <QTcpServer>
#include <QtTest>

#include <cmath>
#include <memory>

// The title-row minimise and close buttons of every window paint pictures in
// their window's colours: no glyph, the symbol in the row's secondary colour (light grey on dark
// rows, dark grey on light ones) and under the mouse the window's hover
// backdrop (red behind close).
class TestTitleButtons : public QObject {
    Q_OBJECT

    enum Window { Main, Personal, Login, Startup, Privacy, ContactChange, Tip, Offline, DeviceSearch, Mapping, Download };

    // The download window would end at once with nothing to fetch: it
    // fetches from a peer that accepts and never answers.
    static std::unique_ptr<QWidget> build(int window, const QString& root, const QTcpServer& silentPeer) {
        // Each Window value maps to one form, set up where needed so it shows without waiting on
        // anything: the login form skips its privacy prompt, the start-up form is held, the tip
        // gets its texts, and the device search reads a list path under the environment root.
        switch (window) {
        case Main:
            return std::make_unique<MainWidget>();
        case Personal:
            return std::make_unique<PersoonlyClassForm>();
        case Login: {
            auto login = std::make_unique<QLoginForm>();
            login->skipPrivacyPrompt();
            return login;
        }
        case Startup: {
            auto init = std::make_unique<InitForm>(QString());
            init->holdStart();
            return init;
        }
        case Privacy:
            return std::make_unique<InforForm>();
        case ContactChange:
            return std::make_unique<ShowWidgetForm>(ShowWidgetForm::Mobile);
        case Tip: {
            auto tip = std::make_unique<ShowToopTipsForm>();
            tip->setShowText(QStringLiteral("提示"), QStringLiteral("消息"), QStringLiteral("确定"));
            return tip;
        }
        case Offline:
            return std::make_unique<OffineForm>();
        case DeviceSearch:
            return std::make_unique<OnLineForm>(nullptr, root + QStringLiteral("/no-list.ini"));
        case Mapping:
            return std::make_unique<InputWidgetForm>();
        case Download: {
            auto download = std::make_unique<ShowGifWidget>();
            // The port is known only after the case's listen succeeded, which is why the server is
            // passed in rather than made here.
            download->setDownloadUrl(QStringLiteral("http://127.0.0.1:%1/held.gif").arg(silentPeer.serverPort()));
            return download;
        }
        }
        // Reached only for a value outside the enum; the case then fails on QVERIFY(w).
        return nullptr;
    }

    // Sum of the absolute channel differences, ignoring alpha. For example, Muted against Ink
    // gives 62 + 68 + 72 = 202.
    static int distance(QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
    }

    // `over` laid on `under` with its alpha.
    static QRgb blend(const QColor& over, QRgb under) {
        // alphaF runs from 0 to 1. For the lighter hover, a is 36/255 ≈ 0.141, so white laid over
        // black gives round(0.141 × 255) = 36 in each channel.
        const double a = over.alphaF();
        // lround rounds halves away from zero before the int conversion.
        const auto mix = [a](int top, int bottom) { return int(std::lround(a * top + (1 - a) * bottom)); };
        return qRgb(mix(over.red(), qRed(under)), mix(over.green(), qGreen(under)), mix(over.blue(), qBlue(under)));
    }

    // Formats a pixel as #rrggbb for the failure messages below.
    static QString hex(QRgb c) { return QColor(c).name(); }

    // The two expected symbol colours. A row's symbol must also be nearer its own colour than the
    // other one, so a symbol painted with the wrong tint fails.
    static constexpr QRgb Muted = 0xFFA9B6C8; // secondary colour on the dark frame
    static constexpr QRgb Ink = 0xFF6B7280;   // secondary colour on light cards

private slots:
    void initTestCase() { GuiLook::initResources(); }

    void pictureLookAndHover_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("symbol");
        QTest::addColumn<QColor>("hover");
        const QColor muted(Muted);
        const QColor ink(Ink);
        const QColor red(0xE5, 0x48, 0x4D);
        // The lighter and grey hovers are translucent and so depend on the row's backdrop. The red
        // hover is opaque, so blending it gives red itself.
        const QColor lighter(255, 255, 255, 36);
        const QColor grey(0xA9, 0xB6, 0xC8, 120);
        // Dark-frame rows expect Muted symbols and light-card rows expect Ink. The tip's close
        // button is the only one of 28 pixels; all the others are 32.
        QTest::newRow("main minimise") << int(Main) << QStringLiteral("miniBtn") << 32 << muted << lighter;
        QTest::newRow("main close") << int(Main) << QStringLiteral("canselBtn") << 32 << muted << red;
        QTest::newRow("personal minimise") << int(Personal) << QStringLiteral("miniBtn") << 32 << muted << lighter;
        QTest::newRow("personal close") << int(Personal) << QStringLiteral("canselBtn") << 32 << muted << red;
        QTest::newRow("login minimise") << int(Login) << QStringLiteral("minBtn") << 32 << muted << lighter;
        QTest::newRow("login close") << int(Login) << QStringLiteral("closeBtn") << 32 << muted << red;
        QTest::newRow("start-up close") << int(Startup) << QStringLiteral("closeBtn") << 32 << muted << red;
        QTest::newRow("privacy close") << int(Privacy) << QStringLiteral("closeBtn") << 32 << muted << red;
        QTest::newRow("contact change close") << int(ContactChange) << QStringLiteral("closeBtn") << 32 << muted << red;
        QTest::newRow("tip close") << int(Tip) << QStringLiteral("closeBtn") << 28 << muted << red;
        QTest::newRow("offline minimise") << int(Offline) << QStringLiteral("miniBtn") << 32 << muted << grey;
        QTest::newRow("offline close") << int(Offline) << QStringLiteral("canselBtn") << 32 << muted << red;
        QTest::newRow("device search minimise") << int(DeviceSearch) << QStringLiteral("minBtn") << 32 << ink << grey;
        QTest::newRow("device search close") << int(DeviceSearch) << QStringLiteral("closeBtn") << 32 << ink << red;
        QTest::newRow("mapping close") << int(Mapping) << QStringLiteral("closeBtn") << 32 << ink << red;
        QTest::newRow("download close") << int(Download) << QStringLiteral("closeBtn") << 32 << ink << red;
    }

    void pictureLookAndHover() {
        QFETCH(int, window);
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QColor, symbol);
        QFETCH(QColor, hover);
        GuiTestEnvironment env;
        VirtualLinkFixture link; // no transmitter: the device windows find nothing
        link.vt.unplug();
        QTcpServer silentPeer;
        // Listens on any free loopback port; the download window connects here and then waits.
        QVERIFY(silentPeer.listen(QHostAddress::LocalHost));
        // Sets the whole sheet directly, so each window is drawn by all of its rules from the
        // start.
        qApp->setStyleSheet(GuiLook::styleSheet());
        // The guard clears the sheet however the case ends, including the early return of a failed
        // check.
        const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });

        const std::unique_ptr<QWidget> w = build(window, env.root(), silentPeer);
        QVERIFY(w);
        w->show();
        w->activateWindow();
        // Waits for activation before any pixel is read or the mouse is moved.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* b = w->findChild<PictureButton*>(name);
        QVERIFY(b);
        QVERIFY(b->isVisible());
        // No glyph: the text must be empty, while the tool tip still has to be set.
        QVERIFY(b->text().isEmpty());
        QVERIFY(!b->toolTip().isEmpty());
        // The button must be square at the row's size; the two sample points below are placed from
        // that size.
        QCOMPARE(b->size(), QSize(size, size));

        // Grabs one window pixel at a point given in button coordinates. mapTo converts it, so
        // with the button at (600, 4) the point (4, 16) reads window pixel (604, 20).
        const auto pixel = [&w, b](const QPoint& p) {
            return w->grab(QRect(b->mapTo(w.get(), p), QSize(1, 1))).toImage().pixel(0, 0);
        };
        // A point of the hover backdrop beside the symbol, and the symbol's middle.
        const QPoint backdropPoint(4, size / 2);
        // For a 32-pixel button this is (16, 16), and the backdrop point is (4, 16).
        const QPoint symbolPoint(size / 2, size / 2);
        // Both readings are taken before hovering; after the mouse leaves, the button must return
        // to these exact values.
        const QRgb before = pixel(backdropPoint);
        const QRgb symbolShown = pixel(symbolPoint);
        // The symbol in the row's colour: nearer that colour than the row and
        // than the other rows' symbol colour.
        const QRgb otherTint = symbol.rgb() == Muted ? Ink : Muted;
        // The symbol passes only if it is closer to its expected colour than to the unhovered
        // backdrop and to the other tint, so a missing symbol or the wrong tint fails.
        QVERIFY2(distance(symbolShown, symbol.rgb()) < distance(symbolShown, before) &&
                     distance(symbolShown, symbol.rgb()) < distance(symbolShown, otherTint),
                 qPrintable(QStringLiteral("symbol %1 on %2").arg(hex(symbolShown), hex(before))));

        // Hovering the symbol's middle hovers the button, and QTRY waits for the repaint to change
        // the backdrop.
        QTest::mouseMove(b, symbolPoint);
        QTRY_VERIFY(pixel(backdropPoint) != before);
        const QRgb hovered = pixel(backdropPoint);
        const QRgb expected = blend(hover, before);
        // Each channel may differ from the blended hover by at most 4, to allow for rounding in
        // painting.
        QVERIFY2(qAbs(qRed(hovered) - qRed(expected)) <= 4 && qAbs(qGreen(hovered) - qGreen(expected)) <= 4 &&
                     qAbs(qBlue(hovered) - qBlue(expected)) <= 4,
                 qPrintable(QStringLiteral("%1 -> %2, expected %3").arg(hex(before), hex(hovered), hex(expected))));
        // The symbol turns white over it.
        QVERIFY(qGray(pixel(symbolPoint)) > qGray(hovered) + 25);

        // The mouse moves to the window's centre to leave the button, and the backdrop must come
        // back exactly.
        QTest::mouseMove(w.get(), QPoint(w->width() / 2, w->height() / 2));
        QTRY_COMPARE(pixel(backdropPoint), before);
        QCOMPARE(pixel(symbolPoint), symbolShown);
    }
};

// Supplies main: it creates the QApplication and runs each private slot with its data rows.
QTEST_MAIN(TestTitleButtons)
#include "tst_titlebuttons.moc"
