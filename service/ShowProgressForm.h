#pragma once

#include <QWidget>

// The repair process at a glance: its picture and the six steps from the
// declaration to the customer's signature.
class ShowProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit ShowProgressForm(QWidget* parent = nullptr);
};
