#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/InitForm.h"
#include "ui/MainWidget.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QtTest>

// The program starts with the style sheet's start blocks alone. They must
// draw the start-up form and the main window's frame and home page exactly
// as the whole sheet does (a rule those windows need left outside a block
// shows here), and the first other widget polished brings the whole sheet.
class TestStartLook : public QObject {
    Q_OBJECT

    // The start-up form with its turning animation painted over: the
    // animation's frame depends on the time of the picture.
    static QImage startupForm() {
        InitForm init{QString()};
        init.holdStart();
        QImage image = init.grab().toImage();
        if (QWidget* animation = init.findChild<QLabel*>(QStringLiteral("label"))) {
            QPainter painter(&image);
            painter.fillRect(QRect(animation->mapTo(&init, QPoint(0, 0)), animation->size()), Qt::magenta);
        }
        return image;
    }

    static QImage mainWindow() {
        MainWidget w;
        w.show();
        return w.grab().toImage();
    }

private slots:
    void startBlocksDrawTheFirstWindowsAsTheWholeSheet() {
        GuiTestEnvironment env;
        GuiLook::apply(*qApp);
        QVERIFY(!GuiLook::wholeStyleSheetApplied());
        QCOMPARE(qApp->styleSheet(), GuiLook::startStyleSheet());
        QVERIFY(!GuiLook::startStyleSheet().trimmed().isEmpty());
        QVERIFY(GuiLook::startStyleSheet().size() < GuiLook::styleSheet().size());

        const QImage startupWithStartBlocks = startupForm();
        const QImage mainWithStartBlocks = mainWindow();
        // Building and showing those windows brought nothing else in.
        QVERIFY(!GuiLook::wholeStyleSheetApplied());

        // A widget of no start form (here one of no form at all) is polished.
        QWidget other;
        other.ensurePolished();
        QVERIFY(GuiLook::wholeStyleSheetApplied());
        QCOMPARE(qApp->styleSheet(), GuiLook::styleSheet());

        QCOMPARE(startupForm(), startupWithStartBlocks);
        QCOMPARE(mainWindow(), mainWithStartBlocks);
    }
};

QTEST_MAIN(TestStartLook)
#include "tst_startlook.moc"
