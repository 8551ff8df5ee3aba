/*
 * Tests the FAQ page FAQuestionWidgetForm over a three-topic catalogue set directly on
 * DataManager's faqEntries, and once over the catalogue file fetched from the reference server.
 * visibleTree flattens what the tree view's model currently holds into one string, so each check
 * compares the whole filtered tree at once. A search takes effect only on the search button, while
 * emptying the line edit brings the full tree back by itself. Every case builds its
 * GuiTestEnvironment first and fills in the entries before the page is constructed.
 */
#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "refserver/RefServerProcess.h"
#include "service/FAQuestionWidgetForm.h"
#include "service/TableViewSortFilterModelBase.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeView>
#include <QtTest>

class TestFaqPage : public QObject {
    Q_OBJECT

    static void fillCatalogue() {
        DataManager* dm = DataManager::instance();
        // Each FaqEntry pairs a topic with parallel question and answer lists, where answer i
        // answers question i. The texts include (, *, + and mixed case so that the search rows can
        // check literal, case-insensitive matching.
        dm->faqEntries = {
            FaqEntry{QStringLiteral("固件更新"),
                     {QStringLiteral("更新前要做什么？"), QStringLiteral("更新失败 (错误 3) 怎么办？")},
                     {QStringLiteral("先备份模型。"), QStringLiteral("重新连接后再试。")}},
            FaqEntry{QStringLiteral("电脑软件"),
                     {QStringLiteral("需要 Visual C++ 运行库吗？"), QStringLiteral("支持哪些系统？")},
                     {QStringLiteral("安装包已带。"), QStringLiteral("Windows 7 及以上。")}},
            FaqEntry{QStringLiteral("接收机 Receiver"),
                     {QStringLiteral("对码步骤"), QStringLiteral("星号*代表什么？")},
                     {QStringLiteral("按住对码键。"), QStringLiteral("可选项。")}},
        };
    }

    // The visible tree as "topic[question,question];topic[...]".
    static QString visibleTree(FAQuestionWidgetForm& page) {
        // Reads column 0 of the view's own model to two levels, so it sees only the rows the view
        // shows; a search that keeps one question gives "topic[question]", and an empty model
        // gives an empty string.
        QAbstractItemModel* model = page.findChild<QTreeView*>(QStringLiteral("treeView"))->model();
        QStringList topics;
        for (int t = 0; t < model->rowCount(); ++t) {
            const QModelIndex topic = model->index(t, 0);
            QStringList questions;
            for (int q = 0; q < model->rowCount(topic); ++q)
                questions << model->index(q, 0, topic).data().toString();
            topics << topic.data().toString() + QLatin1Char('[') + questions.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return topics.join(QLatin1Char(';'));
    }
    // The unfiltered result for fillCatalogue, with its three topics in catalogue order.
    static QString fullTree() {
        return QStringLiteral("固件更新[更新前要做什么？,更新失败 (错误 3) 怎么办？];"
                              "电脑软件[需要 Visual C++ 运行库吗？,支持哪些系统？];"
                              "接收机 Receiver[对码步骤,星号*代表什么？]");
    }
    // Filtering needs the button click as well, because setting the text alone changes nothing.
    static void search(FAQuestionWidgetForm& page, const QString& text) {
        page.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(text);
        QVERIFY(UiHarness::clickButton(&page, QStringLiteral("pushButton")));
    }

private slots:
    void initTestCase() { GuiLook::initResources(); }

    // Only the first topic starts expanded; its first question is current and fills both the head
    // label and the answer browser.
    void initialState() {
        GuiTestEnvironment env;
        fillCatalogue();
        FAQuestionWidgetForm page;
        QCOMPARE(visibleTree(page), fullTree());
        auto* tree = page.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(tree->isHeaderHidden());
        QCOMPARE(tree->focusPolicy(), Qt::NoFocus);
        QVERIFY(tree->isExpanded(tree->model()->index(0, 0)));
        QVERIFY(!tree->isExpanded(tree->model()->index(1, 0)));
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("更新前要做什么？"));
        QCOMPARE(UiHarness::labelText(&page, QStringLiteral("headLabel")), QStringLiteral("更新前要做什么？"));
        QCOMPARE(page.findChild<QTextBrowser*>()->toPlainText(), QStringLiteral("先备份模型。"));
    }

    // With no entries nothing is current, the head label is empty and a search leaves the tree
    // empty.
    void emptyCatalogue() {
        GuiTestEnvironment env;
        FAQuestionWidgetForm page;
        QCOMPARE(visibleTree(page), QString());
        QVERIFY(!page.findChild<QTreeView*>()->currentIndex().isValid());
        QVERIFY(UiHarness::labelText(&page, QStringLiteral("headLabel")).isEmpty());
        search(page, QStringLiteral("x"));
        QCOMPARE(visibleTree(page), QString());
    }

    // The search text is taken literally and without regard to case; a
    // matching question keeps its topic, a matching topic keeps its questions.
    void search_data() {
        // "(" and "*" match literally, while ".*" and "(a+)+$" match nothing because no text
        // contains them. A topic match such as "RECEIVER" against "Receiver" keeps all the topic's
        // questions, and answer text never matches.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tree");
        QTest::newRow("word of one question") << QStringLiteral("系统") << QStringLiteral("电脑软件[支持哪些系统？]");
        QTest::newRow("topic keeps its questions")
            << QStringLiteral("固件") << QStringLiteral("固件更新[更新前要做什么？,更新失败 (错误 3) 怎么办？]");
        QTest::newRow("C++") << QStringLiteral("C++") << QStringLiteral("电脑软件[需要 Visual C++ 运行库吗？]");
        QTest::newRow("c++ in lower case") << QStringLiteral("visual c++")
                                           << QStringLiteral("电脑软件[需要 Visual C++ 运行库吗？]");
        QTest::newRow("open parenthesis") << QStringLiteral("(") << QStringLiteral("固件更新[更新失败 (错误 3) 怎么办？]");
        QTest::newRow("star") << QStringLiteral("*") << QStringLiteral("接收机 Receiver[星号*代表什么？]");
        QTest::newRow("pattern-looking text") << QStringLiteral(".*") << QString();
        QTest::newRow("catastrophic pattern") << QStringLiteral("(a+)+$") << QString();
        QTest::newRow("topic in other case") << QStringLiteral("RECEIVER")
                                             << QStringLiteral("接收机 Receiver[对码步骤,星号*代表什么？]");
        QTest::newRow("answer text is not searched") << QStringLiteral("备份模型") << QString();
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QString, tree);
        GuiTestEnvironment env;
        fillCatalogue();
        FAQuestionWidgetForm page;
        search(page, text);
        QCOMPARE(visibleTree(page), tree);
        auto* view = page.findChild<QTreeView*>(QStringLiteral("treeView"));
        // Every topic still visible after filtering must be expanded; with an empty result the
        // loop checks nothing.
        for (int t = 0; t < view->model()->rowCount(); ++t)
            QVERIFY(view->isExpanded(view->model()->index(t, 0)));
    }

    void typingAloneDoesNotFilter() {
        GuiTestEnvironment env;
        fillCatalogue();
        FAQuestionWidgetForm page;
        // The text is set without a click, so the full tree must stay.
        page.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("系统"));
        QCOMPARE(visibleTree(page), fullTree());
    }

    void clearingShowsTheWholeTree() {
        GuiTestEnvironment env;
        fillCatalogue();
        FAQuestionWidgetForm page;
        search(page, QStringLiteral("C++"));
        QCOMPARE(visibleTree(page), QStringLiteral("电脑软件[需要 Visual C++ 运行库吗？]"));
        // No click is needed here: the full tree is back as soon as the line edit is empty, with
        // every topic expanded.
        page.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->clear();
        QCOMPARE(visibleTree(page), fullTree());
        auto* view = page.findChild<QTreeView*>(QStringLiteral("treeView"));
        for (int t = 0; t < view->model()->rowCount(); ++t)
            QVERIFY(view->isExpanded(view->model()->index(t, 0)));
    }

    // A question shows itself and its answer; a topic only opens or closes.
    void clicking() {
        GuiTestEnvironment env;
        fillCatalogue();
        FAQuestionWidgetForm page;
        auto* view = page.findChild<QTreeView*>(QStringLiteral("treeView"));
        const QModelIndex topic = view->model()->index(1, 0);
        // The handler is called directly with model indexes. On a topic it only toggles expansion
        // and keeps the head label on the current question; on a question it shows that question
        // and its answer.
        page.OnlineTreeViewDoubleClick(topic);
        QVERIFY(view->isExpanded(topic));
        QCOMPARE(UiHarness::labelText(&page, QStringLiteral("headLabel")), QStringLiteral("更新前要做什么？"));
        page.OnlineTreeViewDoubleClick(view->model()->index(0, 0, topic));
        QCOMPARE(UiHarness::labelText(&page, QStringLiteral("headLabel")), QStringLiteral("需要 Visual C++ 运行库吗？"));
        QCOMPARE(page.findChild<QTextBrowser*>()->toPlainText(), QStringLiteral("安装包已带。"));
        // Collapsing the topic again leaves the answer shown before.
        page.OnlineTreeViewDoubleClick(topic);
        QVERIFY(!view->isExpanded(topic));
        QCOMPARE(page.findChild<QTextBrowser*>()->toPlainText(), QStringLiteral("安装包已带。"));
    }

    void answersAreText() {
        GuiTestEnvironment env;
        DataManager::instance()->faqEntries = {
            FaqEntry{QStringLiteral("T"), {QStringLiteral("Q")}, {QStringLiteral("<img src=\"http://x/y.png\"><b>a</b>")}}};
        FAQuestionWidgetForm page;
        // Markup in an answer is shown literally, so toPlainText returns the image tag and bold
        // tags unchanged instead of rendering or loading them.
        QCOMPARE(page.findChild<QTextBrowser*>()->toPlainText(), QStringLiteral("<img src=\"http://x/y.png\"><b>a</b>"));
    }

    // The page on the catalogue the reference file server hands out.
    void catalogueFromTheFileServer() {
        // Uses whatever catalogue the server hands out, so the checks compare the page with the
        // entries loadFaq produced rather than with fixed texts.
        GuiTestEnvironment env;
        RefServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        DataManager* dm = DataManager::instance();
        // fileDirectory is joined by plain concatenation, so it has to end with a separator.
        QVERIFY(UiHarness::fetch(QUrl(server.baseUrl() + QStringLiteral("files/catalogue/FAQ-CN.ini")),
                                 dm->fileDirectory + QStringLiteral("FAQ-CN.ini")));
        ContentCatalogues::loadFaq(dm);
        QVERIFY(!dm->faqEntries.isEmpty());
        FAQuestionWidgetForm page;
        auto* view = page.findChild<QTreeView*>(QStringLiteral("treeView"));
        QCOMPARE(view->model()->rowCount(), dm->faqEntries.size());
        QCOMPARE(view->model()->index(0, 0).data().toString(), dm->faqEntries.at(0).root);
        QCOMPARE(UiHarness::labelText(&page, QStringLiteral("headLabel")), dm->faqEntries.at(0).child.value(0));
        const QString lastQuestion = dm->faqEntries.last().child.value(0);
        // Searching for the last topic's first question must leave just that topic with that one
        // question.
        search(page, lastQuestion);
        QCOMPARE(visibleTree(page), dm->faqEntries.last().root + QLatin1Char('[') + lastQuestion + QLatin1Char(']'));
    }
};

QTEST_MAIN(TestFaqPage)
#include "tst_faqpage.moc"
