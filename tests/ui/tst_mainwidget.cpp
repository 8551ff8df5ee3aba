/*
 * Drives the main window through Qt Test slots: each test builds a GuiTestEnvironment and a fresh
 * MainWidget, then works it by button clicks, direct slot calls, menu actions, and hover and mouse
 * events sent by hand. The static helpers find page buttons by object name, list which of them
 * carry the "selected" property, count leave requests recorded by a VirtualLinkFixture, and send
 * raw mouse events at global positions. Tests that check the transmitter read the leave-request
 * count just before acting and compare it afterwards, so only requests caused by that action are
 * counted. Process starts and quits go to env.launcher, which records them for the checks.
 */
#include "app/InstanceGuard.h"
#include "data/DataManager.h"
#include "service/PersoonlyClassForm.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/MainWidget.h"
#include "ui/QHomeWidgetForm.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

// Private slots run in the order they are declared, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class TestMainWidget : public QObject {
    Q_OBJECT

    static QPushButton* button(MainWidget& w, const char* name) {
        // Returns null when no child has that object name, so every name passed here must exist in
        // the window.
        return w.findChild<QPushButton*>(QLatin1String(name));
    }
    // Checks the buttons in the fixed order home, device, repair, FAQ, product, which matches page
    // indices 0 to 4; pageSwitchLeavesLinkMode relies on this when it picks the expected name with
    // names.at(page).
    static QStringList selectedButtons(MainWidget& w) {
        QStringList out;
        for (const char* name : {"HomeBtn", "DeviceBtn", "RepairBtn", "FAQuestionBtn", "ProductBtn"})
            if (button(w, name)->property("selected").toBool())
                out << QLatin1String(name);
        return out;
    }
    // Link-mode-1 requests (0x6C with parameters 0, 1, 0, 0) the transmitter got.
    static int leaveRequests(const VirtualLinkFixture& f) {
        // Each matching command adds the bool result of the test as 0 or 1. For example, three
        // 0x6C commands of which two carry the parameters 0, 1, 0, 0 give 2.
        int n = 0;
        for (const VirtualCommand& c : f.sent(0x6C))
            n += c.arg1 == 0 && c.arg2 == 1 && c.arg3 == 0 && c.arg4 == 0;
        return n;
    }
    static void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint global) {
        // The local position is taken from the global point, so the widget sees both positions
        // consistently. A release reports no held buttons, while a press or move reports the given
        // button as held; NoButton gives a move with nothing held.
        QMouseEvent e(type, w->mapFromGlobal(global), global, button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        // sendEvent delivers the event at once instead of queuing it, so the position checks that
        // follow already see its effect.
        QCoreApplication::sendEvent(w, &e);
    }

private slots:
    // Registers the GUI resources once, before any window in the tests below is built.
    void initTestCase() { GuiLook::initResources(); }

    void frame() {
        GuiTestEnvironment env;
        MainWidget w;
        w.show();
        // The window has a fixed size and no system frame.
        QCOMPARE(w.size(), QSize(1016, 626));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // A new window opens on page 0, and only the home button is marked as selected.
        QCOMPARE(w.currentPage(), 0);
        QCOMPARE(selectedButtons(w), QStringList{"HomeBtn"});
        // The personal menu has four actions. The tests below use indices 0 to 2 to open pages of
        // the personal centre and index 3 to log out.
        QCOMPARE(w.personalMenu()->actions().size(), 4);
        QCOMPARE(button(w, "PersonalBtn")->text(), QStringLiteral("个人中心"));
    }

    // The page buttons paint their pictures themselves: the plain (accent)
    // icon for the selected page and under the mouse, the muted one else.
    void pageButtonPictures() {
        GuiTestEnvironment env;
        // The program's look: the style sheet draws the buttons see-through.
        qApp->setStyleSheet(GuiLook::styleSheet());
        // The guard clears the style sheet even when a failed QCOMPARE returns early from this
        // test, so later tests never inherit the program's look.
        const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        MainWidget w;
        w.show();
        const auto iconIs = [&w](const char* name) {
            QPushButton* b = button(w, name);
            // Grabs a 24 by 24 square at offset (48, 8) inside the button, mapped into window
            // coordinates, where the button draws its icon.
            const QImage icon = w.grab(QRect(b->mapTo(&w, QPoint(48, 8)), QSize(24, 24))).toImage();
            int accent = 0, muted = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) {
                    const QRgb p = icon.pixel(x, y);
                    // Classifies each pixel by fixed thresholds. A pixel is accent when red is
                    // under 100, green over 110 and blue over 220. It is muted when red is over
                    // 140, green over 150 and blue over 170.
                    accent += qRed(p) < 100 && qGreen(p) > 110 && qBlue(p) > 220;
                    muted += qRed(p) > 140 && qGreen(p) > 150 && qBlue(p) > 170;
                }
            // A clear verdict needs more than 8 pixels of one class and none of the other. For
            // example, 30 accent and 0 muted gives "accent", but 30 accent and 2 muted gives
            // "accent 30 muted 2", so a failing comparison shows both counts.
            if (accent > 8 && muted == 0)
                return QStringLiteral("accent");
            if (muted > 8 && accent == 0)
                return QStringLiteral("muted");
            return QStringLiteral("accent %1 muted %2").arg(accent).arg(muted);
        };
        QCOMPARE(iconIs("HomeBtn"), QStringLiteral("accent"));
        QCOMPARE(iconIs("FAQuestionBtn"), QStringLiteral("muted"));
        // Index 3 is the FAQ page, matching the order of the page buttons.
        w.onDealCurretIndex(3);
        QCOMPARE(iconIs("HomeBtn"), QStringLiteral("muted"));
        QCOMPARE(iconIs("FAQuestionBtn"), QStringLiteral("accent"));
        QCOMPARE(iconIs("ProductBtn"), QStringLiteral("muted"));
        // Hovering counts, as for the style sheet, in the active window.
        w.activateWindow();
        // Hover is only checked once the window is really active, because the test expects hover
        // to count only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseMove(button(w, "ProductBtn"), QPoint(60, 32));
        // Repainting on hover happens later than the move, so QTRY_COMPARE polls until the icon
        // changes or a timeout is reached.
        QTRY_COMPARE(iconIs("ProductBtn"), QStringLiteral("accent"));
        // (500, 200) in the window lies outside the product button, so the hover ends.
        QTest::mouseMove(&w, QPoint(500, 200));
        QTRY_COMPARE(iconIs("ProductBtn"), QStringLiteral("muted"));
    }

    // The name in the title row is a picture the build drew in the program's
    // font: it must be what a label showing the name in bold 16 px draws on
    // this machine (a build with another font, or a family picked another
    // way, shows here).
    void logoIsTheLabelsText() {
        GuiTestEnvironment env;
        MainWidget w;
        w.show();
        auto* logo = w.findChild<QLabel*>(QStringLiteral("logoLabel"));
        QVERIFY(logo);
        const QImage shown =
            logo->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.height(), MainWidget::LogoHeight);
        QCOMPARE(logo->height(), MainWidget::LogoHeight);

        QFont font = GuiLook::font(16);
        font.setBold(true);
        const QString name = QStringLiteral("KORVEX Assistant");
        // The picture must be exactly as wide as the text's bounding box in bold 16 px. The 8192
        // square is large enough that the text is neither wrapped nor clipped.
        QCOMPARE(shown.width(),
                 QFontMetrics(font).boundingRect(QRect(0, 0, 8192, 8192), Qt::AlignLeft | Qt::AlignVCenter, name).width());
        QImage drawn(shown.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Redraws the name in white on a transparent image of the same size and alignment. Any
        // difference in font, weight or placement makes the final comparison fail.
        painter.drawText(drawn.rect(), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter.end();
        QCOMPARE(shown, drawn);
        // Since the name is shown only as a picture, the label's accessible name carries it as
        // text.
        QCOMPARE(logo->accessibleName(), name);
    }

    void repairButtonAlwaysHidden_data() {
        QTest::addColumn<bool>("secondary");
        QTest::newRow("primary servers") << false;
        QTest::newRow("secondary servers") << true;
    }
    void repairButtonAlwaysHidden() {
        QFETCH(bool, secondary);
        GuiTestEnvironment env;
        // The server choice is set before the window is built, so the window is created under that
        // setting.
        DataManager::instance()->useSecondaryServer = secondary;
        MainWidget w;
        w.show();
        QVERIFY(!button(w, "RepairBtn")->isVisible());
        // Page 2 has no visible button and is reached here only through the index slot. The button
        // stays hidden even while its page is shown.
        w.onDealCurretIndex(2); // the home page's way to the repair page
        QCOMPARE(w.currentPage(), 2);
        QVERIFY(!button(w, "RepairBtn")->isVisible());
    }

    // Every way between pages asks the transmitter to leave PC-link mode.
    void pageSwitchLeavesLinkMode_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("page");
        QTest::newRow("home") << QStringLiteral("HomeBtn") << 0;
        QTest::newRow("device") << QStringLiteral("DeviceBtn") << 1;
        QTest::newRow("faq") << QStringLiteral("FAQuestionBtn") << 3;
        QTest::newRow("product") << QStringLiteral("ProductBtn") << 4;
        // An empty button name makes the test use the home page's onSetCurrentIndex signal instead
        // of a click. This is the only row for page 2, since the repair button is hidden.
        QTest::newRow("home page signal") << QString() << 2;
    }
    void pageSwitchLeavesLinkMode() {
        QFETCH(QString, buttonName);
        QFETCH(int, page);
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        MainWidget w;
        w.show();
        // With a device marked as attached, the device button is not refused (compare
        // deviceButtonWithoutDevice).
        w.homePage()->deviceAttached = true;
        // Starts on page 4 when the target is 3 and on page 3 otherwise, so every row really
        // changes the page.
        w.onDealCurretIndex(page == 3 ? 4 : 3); // start somewhere else
        const int before = leaveRequests(f);
        if (buttonName.isEmpty())
            emit w.homePage()->onSetCurrentIndex(page);
        else
            QVERIFY(UiHarness::clickButton(&w, buttonName));
        QCOMPARE(w.currentPage(), page);
        QCOMPARE(leaveRequests(f), before + 1);
        const QStringList names = {"HomeBtn", "DeviceBtn", "RepairBtn", "FAQuestionBtn", "ProductBtn"};
        // Exactly the button for the new page is selected, picked by page index from the fixed
        // order.
        QCOMPARE(selectedButtons(w), QStringList{names.at(page)});
    }

    void indexOutsideTheButtons() {
        GuiTestEnvironment env;
        MainWidget w;
        // The window is never shown here. Selection is tracked without showing it.
        w.onDealCurretIndex(3);
        // A page beyond the five: the stack does not have it, no button is selected.
        w.onDealCurretIndex(5);
        QVERIFY(selectedButtons(w).isEmpty());
    }

    void deviceButtonWithoutDevice() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        MainWidget w;
        w.show();
        w.onDealCurretIndex(3);
        // The watcher records every modal prompt from here on, with its message, title and button
        // text.
        ModalWatcher watcher;
        QVERIFY(UiHarness::clickButton(&w, QStringLiteral("DeviceBtn")));
        QCOMPARE(watcher.messages(), QStringList{QStringLiteral("未检测到联机设备，请将设备连接电脑再试！")});
        QCOMPARE(watcher.prompts.at(0).title, QStringLiteral("提示"));
        QCOMPARE(watcher.prompts.at(0).button01, QStringLiteral("确定"));
        // The refusal ends on the home page, with the home button selected, not on the FAQ page
        // where the test started.
        QCOMPARE(w.currentPage(), 0);
        QCOMPARE(selectedButtons(w), QStringList{"HomeBtn"});
        // A second refusal shows the tip again (the dialog is reused).
        QVERIFY(UiHarness::clickButton(&w, QStringLiteral("DeviceBtn")));
        // The second click adds a second recorded prompt, and the page stays at 0.
        QCOMPARE(watcher.prompts.size(), 2);
        QCOMPARE(w.currentPage(), 0);
    }

    // Log out: the login is asked for next time, the guard is free before the
    // new process starts, the new process is this program with its arguments.
    void logOutRestarts() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        // The key contains this process's id, so test runs in parallel do not share a guard.
        const QString key = QStringLiteral("korvex-ui-test-%1").arg(QCoreApplication::applicationPid());
        InstanceGuard guard;
        QVERIFY(guard.acquire(key));
        bool newcomerGotGuard = false;
        QString keyWhenStarted;
        // The launcher runs onStart at the moment it starts the new process. The capture records
        // whether a new guard could take the key, and what the login setting held, at that moment.
        env.launcher.onStart = [&] {
            InstanceGuard newcomer;
            newcomerGotGuard = newcomer.acquire(key);
            keyWhenStarted = DataManager::instance()->setting(QStringLiteral("system/key"));
        };
        // Starting from "0" proves that the "1" seen at launch was written by the log-out.
        DataManager::instance()->setSetting(QStringLiteral("system/key"), QStringLiteral("0"));
        MainWidget w;
        w.show();
        const int before = leaveRequests(f);
        // Action 3 of the personal menu is the log-out.
        w.personalMenu()->actions().at(3)->trigger();
        QCOMPARE(env.launcher.starts.size(), 1);
        QCOMPARE(env.launcher.starts.at(0).program, QCoreApplication::applicationFilePath());
        // The arguments are this program's own arguments without the program path at index 0.
        QCOMPARE(env.launcher.starts.at(0).arguments, QCoreApplication::arguments().mid(1));
        QCOMPARE(env.launcher.starts.at(0).workingDirectory, QDir::currentPath());
        QVERIFY(newcomerGotGuard);
        QCOMPARE(keyWhenStarted, QStringLiteral("1"));
        // The program quits exactly once, with exit code 0.
        QCOMPARE(env.launcher.quits, QList<int>{0});
        QCOMPARE(leaveRequests(f), before + 1);
        QVERIFY(!guard.isHeld());
    }

    // A restart that could not start anything keeps this instance running
    // and guarded, and says so.
    void failedRestartKeepsTheProgram() {
        GuiTestEnvironment env;
        // Makes the launcher report that the start failed.
        env.launcher.startResult = false;
        const QString key = QStringLiteral("korvex-ui-test2-%1").arg(QCoreApplication::applicationPid());
        InstanceGuard guard;
        QVERIFY(guard.acquire(key));
        MainWidget w;
        w.show();
        ModalWatcher watcher;
        // Calls the exit handler directly instead of going through the menu.
        w.onDealExitFun();
        QCOMPARE(env.launcher.starts.size(), 1);
        // With the start failed, no quit is recorded, and the guard stays with this instance.
        QVERIFY(env.launcher.quits.isEmpty());
        QVERIFY(guard.isHeld());
        QCOMPARE(watcher.prompts.size(), 1);
        InstanceGuard other;
        // A second guard cannot take the same key, which shows that the first guard is still held.
        QVERIFY(!other.acquire(key));
    }

    void closeQuits() {
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        MainWidget w;
        w.show();
        const int before = leaveRequests(f);
        // "canselBtn" is the close button's object name as the window defines it.
        QVERIFY(UiHarness::clickButton(&w, QStringLiteral("canselBtn")));
        QCOMPARE(env.launcher.quits, QList<int>{0});
        QCOMPARE(leaveRequests(f), before + 1);
        QVERIFY(!w.isVisible());
    }

    void personalMenu_data() {
        QTest::addColumn<int>("action");
        QTest::newRow("personal data") << 0;
        QTest::newRow("system version") << 1;
        QTest::newRow("contact us") << 2;
    }
    void personalMenu() {
        QFETCH(int, action);
        GuiTestEnvironment env;
        VirtualLinkFixture f;
        QVERIFY(f.openFresh());
        MainWidget w;
        // Moving away from the default position makes the centring check below meaningful.
        w.move(20, 30);
        w.show();
        w.onDealCurretIndex(3);
        const int before = leaveRequests(f);
        w.personalMenu()->actions().at(action)->trigger();
        PersoonlyClassForm* personal = w.personalCentre();
        QVERIFY(personal->isVisible());
        QVERIFY(!w.isVisible());
        // The index of the menu action is also the page the personal centre opens on.
        QCOMPARE(personal->currentPage(), action);
        // The personal centre opens centred on the main window, which is then hidden.
        QCOMPARE(personal->geometry().center(), w.geometry().center());
        QCOMPARE(leaveRequests(f), before + 1);
        // ReturnSignal brings the main window back, on page 0, although it was left on page 3.
        emit personal->ReturnSignal();
        QVERIFY(w.isVisible());
        QVERIFY(!personal->isVisible());
        QCOMPARE(w.currentPage(), 0);
    }

    void personalButtonHover() {
        GuiTestEnvironment env;
        MainWidget w;
        w.show();
        QPushButton* b = button(w, "PersonalBtn");
        QVERIFY(b->testAttribute(Qt::WA_Hover));
        // The old position (-1, -1) lies outside the button, so this event means the mouse entered
        // at (5, 5).
        QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
        QCoreApplication::sendEvent(b, &enter);
        // The button records hover in its "hovered" dynamic property.
        QVERIFY(b->property("hovered").toBool());
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
        QCoreApplication::sendEvent(b, &leave);
        QVERIFY(!b->property("hovered").toBool());
    }

    // Dragging: only a left-button press starts it; the window follows the
    // mouse by the delta; after the release moving does nothing.
    void dragging_data() {
        QTest::addColumn<int>("pressButton");
        QTest::addColumn<bool>("press");
        QTest::addColumn<QPoint>("moved");
        // With a left press, the window ends moved by the last mouse offset (30, 20). With a right
        // press, or with no press at all, it does not move.
        QTest::newRow("left button") << int(Qt::LeftButton) << true << QPoint(30, 20);
        QTest::newRow("right button") << int(Qt::RightButton) << true << QPoint(0, 0);
        QTest::newRow("no press") << int(Qt::LeftButton) << false << QPoint(0, 0);
    }
    void dragging() {
        QFETCH(int, pressButton);
        QFETCH(bool, press);
        QFETCH(QPoint, moved);
        GuiTestEnvironment env;
        MainWidget w;
        w.move(100, 100);
        w.show();
        const QPoint start = w.pos();
        // The grab point is (500, 300) inside the window, in global coordinates.
        const QPoint grab = w.mapToGlobal(QPoint(500, 300));
        if (press)
            mouse(&w, QEvent::MouseButtonPress, Qt::MouseButton(pressButton), grab);
        mouse(&w, QEvent::MouseMove, Qt::MouseButton(pressButton), grab + QPoint(10, 5));
        // The window follows the total distance from the press point, not the sum of the steps. It
        // ends at (30, 20), not (10, 5) + (30, 20) = (40, 25).
        mouse(&w, QEvent::MouseMove, Qt::MouseButton(pressButton), grab + QPoint(30, 20));
        mouse(&w, QEvent::MouseButtonRelease, Qt::MouseButton(pressButton), grab + QPoint(30, 20));
        QCOMPARE(w.pos() - start, moved);
        // After the release, a move of (80, 80) with no button held leaves the position unchanged.
        mouse(&w, QEvent::MouseMove, Qt::NoButton, grab + QPoint(80, 80));
        QCOMPARE(w.pos() - start, moved);
    }

    void simulationIsVisible() {
        GuiTestEnvironment env;
        MainWidget w;
        w.show();
        auto* banner = w.findChild<QLabel*>(QStringLiteral("simulationLabel"));
        QVERIFY(banner && !banner->isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("KORVEX Assistant"));
        // In simulated mode the banner shows non-empty text, and the window title gains something
        // after the program name while still starting with it.
        w.setSimulated(true);
        QVERIFY(banner->isVisible());
        QVERIFY(!banner->text().isEmpty());
        QVERIFY(w.windowTitle() != QStringLiteral("KORVEX Assistant"));
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("KORVEX Assistant")));
    }
};

QTEST_MAIN(TestMainWidget)
#include "tst_mainwidget.moc"
