#pragma once

#include <QWidget>

// List page on the device page: the models of the file to import. Its list is
// added to this frame later.
class InputShowListForm : public QWidget {
    Q_OBJECT
public:
    explicit InputShowListForm(QWidget* parent = nullptr);

    // Takes the list afresh before the page is shown.
    void refreshList();

signals:
    // Asks the device page for one of its inner pages.
    void nextWidget(int index);
    // Asks the start page to begin again.
    void restartWidget();
};
