#pragma once

#include <QWidget>

namespace Ui {
// The product feedback page.
class ProductWidgetForm;
}

// The product feedback page.
class ProductWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit ProductWidgetForm(QWidget* parent = nullptr);
    ~ProductWidgetForm() override;

private:
    Ui::ProductWidgetForm* ui;
};
