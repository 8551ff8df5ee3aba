#pragma once

#include <QWidget>

// List page on the device page: the models read for the export. Its list is
// added to this frame later.
class OutPutWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit OutPutWidgetForm(QWidget* parent = nullptr);

    // Takes the list afresh before the page is shown.
    void refreshList();

signals:
    // Asks the device page for one of its inner pages.
    void nextWidget(int index);
    // Asks the start page to begin again.
    void restartWidget();
};
