#pragma once

#include <QWidget>

namespace Ui {
class InputStartWidget;
}

// Start of the import flow: checks the receiver, lets the user choose a
// model file, checks it and asks the container for the file's list page.
class InputStartWidget : public QWidget {
    Q_OBJECT
public:
    explicit InputStartWidget(QWidget* parent = nullptr);
    ~InputStartWidget() override;

signals:
    void nextWidget(int index);

public slots:
    void on_pushButton_clicked();

private:
    Ui::InputStartWidget* ui;
};
