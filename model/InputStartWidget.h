#pragma once

#include <QWidget>

// Start page of the model import on the device page; its
// steps are added to this frame later.
class InputStartWidget : public QWidget {
    Q_OBJECT
public:
    explicit InputStartWidget(QWidget* parent = nullptr);

signals:
    // Asks the device page for one of its inner pages.
    void nextWidget(int index);

public slots:
    // Starts the page over.
    void on_pushButton_clicked();
};
