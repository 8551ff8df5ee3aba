#pragma once

#include <QWidget>

namespace Ui {
// The repair request page: new requests and the look-up of earlier ones.
class RepairWidgetForm;
}

// The repair request page: new requests and the look-up of earlier ones.
class RepairWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit RepairWidgetForm(QWidget* parent = nullptr);
    ~RepairWidgetForm() override;

private:
    Ui::RepairWidgetForm* ui;
};
