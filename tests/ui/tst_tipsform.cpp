/*
 * Checks ShowToopTipsForm, the prompt used for messages and questions, through data-driven cases.
 * Each case fills the prompt's texts, then either shows it and reads its labels and buttons, or
 * runs exec and checks the code it returns together with isClosed. During exec a ModalWatcher from
 * the UI harness acts on the prompt, either through a handler the case sets or by clicking the
 * button named in its constructor, and it records the prompts it saw.
 */
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/MainWidget.h"
#include "ui/ShowToopTipsForm.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The common prompt: texts, hidden empty buttons, and which way each way of
// ending it counts.
class TestTipsForm : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any case, so every form built below starts with the resources registered.
    void initTestCase() { GuiLook::initResources(); }

    // An empty text is the case under test: the rows cover one button, both buttons, and only the
    // second.
    void textsInOrder_data() {
        QTest::addColumn<QString>("button01");
        QTest::addColumn<QString>("button02");
        QTest::newRow("one button") << QStringLiteral("确定") << QString();
        QTest::newRow("two buttons") << QStringLiteral("去更新") << QStringLiteral("去备份");
        QTest::newRow("second only") << QString() << QStringLiteral("否");
    }
    void textsInOrder() {
        QFETCH(QString, button01);
        QFETCH(QString, button02);
        ShowToopTipsForm tip;
        tip.setShowText(QStringLiteral("标题"), QStringLiteral("消息"), button01, button02);
        tip.show();
        QCOMPARE(UiHarness::labelText(&tip, QStringLiteral("titleLabel")), QStringLiteral("标题"));
        QCOMPARE(UiHarness::labelText(&tip, QStringLiteral("textLabel")), QStringLiteral("消息"));
        auto* b1 = tip.findChild<QPushButton*>(QStringLiteral("pushButton01"));
        auto* b2 = tip.findChild<QPushButton*>(QStringLiteral("pushButton02"));
        QVERIFY(b1 && b2);
        QCOMPARE(b1->text(), button01);
        QCOMPARE(b2->text(), button02);
        // A button is shown exactly when its text is non-empty, so the "second only" row expects
        // pushButton01 hidden while pushButton02 shows.
        QCOMPARE(b1->isVisible(), !button01.isEmpty());
        QCOMPARE(b2->isVisible(), !button02.isEmpty());
        // The close button stays visible in every row, even when both answer buttons are hidden.
        QVERIFY(tip.findChild<QPushButton*>(QStringLiteral("closeBtn"))->isVisible());
        QVERIFY(tip.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(tip.windowModality(), Qt::ApplicationModal);
    }

    // How each way out counts: a dismissal (close button, Escape, closing the
    // window) is an accept with the closed flag, never pushButton02's reject.
    void endings_data() {
        // The how column is either a button's object name, clicked through the harness, or one of
        // the words escape and close, which the handler turns into a key press or a window close.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("closed");
        QTest::newRow("pushButton01") << QStringLiteral("pushButton01") << int(QDialog::Accepted) << false;
        QTest::newRow("pushButton02") << QStringLiteral("pushButton02") << int(QDialog::Rejected) << false;
        QTest::newRow("close button") << QStringLiteral("closeBtn") << int(QDialog::Accepted) << true;
        QTest::newRow("Escape") << QStringLiteral("escape") << int(QDialog::Accepted) << true;
        QTest::newRow("window closed") << QStringLiteral("close") << int(QDialog::Accepted) << true;
    }
    void endings() {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(bool, closed);
        ModalWatcher watcher;
        // The handler gets the prompt while exec blocks, so the key, close or click reaches a
        // prompt that is already showing.
        watcher.setHandler([how](QWidget* tip) {
            if (how == QLatin1String("escape"))
                QTest::keyClick(tip, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                tip->close();
            else
                QVERIFY(UiHarness::clickButton(tip, how));
        });
        ShowToopTipsForm tip;
        tip.setShowText(QStringLiteral("提示"), QStringLiteral("继续？"), QStringLiteral("是"), QStringLiteral("否"));
        // exec returns the QDialog code as an int, which is why the rows store the result as int.
        QCOMPARE(tip.exec(), result);
        QCOMPARE(tip.isClosed(), closed);
        // The watcher must have seen exactly one prompt for the one exec.
        QCOMPARE(watcher.prompts.size(), 1);
    }

    // The home page reuses one dialog: a dismissal once must not make the next
    // first-button answer look like a dismissal.
    void reusedDialogForgetsTheClosedFlag() {
        // The same object runs exec twice, first ended by the close button and then by
        // pushButton01, and isClosed must follow only the latest ending.
        ShowToopTipsForm tip;
        tip.setShowText(QStringLiteral("提示"), QStringLiteral("一"), QStringLiteral("确定"));
        {
            // Scoped so this watcher is gone before the second exec, whose watcher clicks
            // pushButton01 instead.
            ModalWatcher watcher(QStringLiteral("closeBtn"));
            QCOMPARE(tip.exec(), int(QDialog::Accepted));
            QVERIFY(tip.isClosed());
        }
        ModalWatcher watcher(QStringLiteral("pushButton01"));
        QCOMPARE(tip.exec(), int(QDialog::Accepted));
        QVERIFY(!tip.isClosed());
    }

    void centredOnTheMainWindow() {
        GuiTestEnvironment env;
        MainWidget main;
        // Moves the main window away from where it would open, so a prompt centred anywhere else
        // fails the check.
        main.move(37, 51);
        main.show();
        QPoint centre;
        ModalWatcher watcher;
        watcher.setHandler([&centre](QWidget* tip) {
            centre = tip->frameGeometry().center();
            UiHarness::clickButton(tip, QStringLiteral("pushButton01"));
        });
        // ask gets no parent, so the prompt has to centre on the main window without being handed
        // it.
        ShowToopTipsForm::ask(nullptr, QStringLiteral("提示"), QStringLiteral("居中"), QStringLiteral("确定"));
        // Up to 2 pixels of rounding are allowed between the two centres, summed over x and y.
        QVERIFY((centre - main.frameGeometry().center()).manhattanLength() <= 2);
    }
};

// Supplies main: it creates the QApplication the widgets need and runs each private slot as a
// test.
QTEST_MAIN(TestTipsForm)
#include "tst_tipsform.moc"
