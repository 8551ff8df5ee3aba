#pragma once

#include <QWidget>

namespace Ui {
class OutputStartForm;
}

// Start of the export flow: checks the receiver, reads the model list and
// asks the container for the list page.
class OutputStartForm : public QWidget {
    Q_OBJECT
public:
    explicit OutputStartForm(QWidget* parent = nullptr);
    ~OutputStartForm() override;

signals:
    void nextWidget(int index);
    void index(int index);

public slots:
    void on_pushButton_clicked();

private:
    Ui::OutputStartForm* ui;
};
