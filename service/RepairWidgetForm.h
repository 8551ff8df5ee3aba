#pragma once

#include <QWidget>

class QPushButton;
class QStackedWidget;
class ReportWidgetForm;
class SelectWidgetForm;

// The repair page: the declaration and the look-up, switched by two tabs.
class RepairWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit RepairWidgetForm(QWidget* parent = nullptr);

    ReportWidgetForm* reportPage() const { return m_report; }
    SelectWidgetForm* selectPage() const { return m_select; }
    int currentPage() const;

public slots:
    void onGoToPageFun();

private:
    void showPage(int index);

    QPushButton* m_tab01;
    QPushButton* m_tab02;
    QStackedWidget* m_stack;
    ReportWidgetForm* m_report;
    SelectWidgetForm* m_select;
};
