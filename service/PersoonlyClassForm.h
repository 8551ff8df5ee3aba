#pragma once

#include "ui/WindowDrag.h"

#include <QWidget>

namespace Ui {
class PersoonlyClassForm;
}

// The personal centre: its own frameless top-level window with the pages
// personal data (0), system version (1) and contact us (2).
class PersoonlyClassForm : public QWidget {
    Q_OBJECT
public:
    explicit PersoonlyClassForm(QWidget* parent = nullptr);
    ~PersoonlyClassForm() override;

    void goToPage(int index);
    int currentPage() const;

signals:
    void ReturnSignal();

public slots:
    void ReturnBtnFun();
    void onMiniBtnFunction();
    void onCanselBtnFunction();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Ui::PersoonlyClassForm* ui;
    WindowDrag m_drag;
};
