#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

class QStandardItemModel;
class TableViewSortFilterModelBase;

namespace Ui {
class FAQuestionWidgetForm;
}

// The FAQ page: topics and their questions as a tree with a search field;
// clicking a question shows it with its answer.
class FAQuestionWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit FAQuestionWidgetForm(QWidget* parent = nullptr);
    ~FAQuestionWidgetForm() override;

    TableViewSortFilterModelBase* filterModel() const { return m_proxy; }

public slots:
    void OnlineTreeViewDoubleClick(const QModelIndex index);
    void on_pushButton_clicked();
    void onInitTree(QString text);

private:
    void showAnswer(const QString& topic, const QString& question);

    Ui::FAQuestionWidgetForm* ui;
    QStandardItemModel* m_model;
    TableViewSortFilterModelBase* m_proxy;
};
