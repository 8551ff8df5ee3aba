/*
 * Shows the FAQ catalogue from DataManager as a two-level tree of topics and their questions,
 * filtered through TableViewSortFilterModelBase. A click on a question looks its answer up again
 * in the catalogue by topic text and question text, then shows it as escaped plain text. Typing
 * into the search field does nothing until Return is pressed, except that clearing the field
 * removes the filter. At start the first topic is opened and its first question is shown.
 */
#include "service/FAQuestionWidgetForm.h"
#include "ui_FAQuestionWidgetForm.h"

#include "data/DataManager.h"
#include "service/TableViewSortFilterModelBase.h"

#include <QDebug>
#include <QStandardItemModel>

FAQuestionWidgetForm::FAQuestionWidgetForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::FAQuestionWidgetForm), m_model(new QStandardItemModel(this)),
      m_proxy(new TableViewSortFilterModelBase(this)) {
    ui->setupUi(this);
    // Each entry becomes one non-editable topic row, and its child strings become that topic's
    // question rows.
    const QList<FaqEntry>& entries = DataManager::instance()->faqEntries;
    for (const FaqEntry& entry : entries) {
        auto* topic = new QStandardItem(entry.root);
        topic->setEditable(false);
        for (const QString& question : entry.child) {
            auto* item = new QStandardItem(question);
            item->setEditable(false);
            topic->appendRow(item);
        }
        m_model->appendRow(topic);
    }
    m_proxy->setSourceModel(m_model);
    ui->treeView->setModel(m_proxy);
    ui->treeView->setHeaderHidden(true);
    ui->treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->treeView->setFocusPolicy(Qt::NoFocus);
    // The view's plain clicked signal drives this slot, despite its name.
    connect(ui->treeView, &QTreeView::clicked, this, &FAQuestionWidgetForm::OnlineTreeViewDoubleClick);
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &FAQuestionWidgetForm::onInitTree);
    connect(ui->lineEdit, &QLineEdit::returnPressed, this, &FAQuestionWidgetForm::on_pushButton_clicked);

    // With an empty catalogue the index is invalid, and nothing is expanded or shown.
    const QModelIndex firstTopic = m_proxy->index(0, 0);
    if (firstTopic.isValid()) {
        ui->treeView->expand(firstTopic);
        const QModelIndex firstQuestion = m_proxy->index(0, 0, firstTopic);
        if (firstQuestion.isValid()) {
            ui->treeView->setCurrentIndex(firstQuestion);
            showAnswer(firstTopic.data().toString(), firstQuestion.data().toString());
        }
    }
}

FAQuestionWidgetForm::~FAQuestionWidgetForm() { delete ui; }

// Matching is by text. The first topic that contains the question wins. If content holds fewer
// items than child, value(i) gives an empty answer.
void FAQuestionWidgetForm::showAnswer(const QString& topic, const QString& question) {
    ui->headLabel->clear();
    ui->textBrowser->clear();
    ui->headLabel->setText(question);
    for (const FaqEntry& entry : DataManager::instance()->faqEntries) {
        if (entry.root != topic)
            continue;
        const int i = entry.child.indexOf(question);
        if (i >= 0) {
            // Answers are catalogue text, never markup to interpret.
            ui->textBrowser->append(entry.content.value(i).toHtmlEscaped());
            return;
        }
    }
}

// A click on any row toggles whether it is expanded. Only question rows, which have a valid
// parent, change the answer shown.
void FAQuestionWidgetForm::OnlineTreeViewDoubleClick(const QModelIndex index) {
    if (!index.isValid())
        return;
    const QModelIndex parent = index.parent();
    qDebug() << "the onLineTreeViewDoubleClick : " << index.data().toString() << parent.data().toString();
    if (ui->treeView->isExpanded(index))
        ui->treeView->collapse(index);
    else
        ui->treeView->expand(index);
    if (parent.isValid())
        showAnswer(parent.data().toString(), index.data().toString());
}

// This runs from the button and also from Return in the field. expandAll shows every match inside
// its topic.
void FAQuestionWidgetForm::on_pushButton_clicked() {
    m_proxy->setSearchText(ui->lineEdit->text());
    ui->treeView->expandAll();
}

// Only an empty field resets the filter. Any other text waits for an explicit search.
void FAQuestionWidgetForm::onInitTree(QString text) {
    if (!text.isEmpty())
        return;
    m_proxy->setSearchText(QString());
    ui->treeView->expandAll();
}
