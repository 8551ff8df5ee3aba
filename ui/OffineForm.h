#pragma once

#include "ui/WindowDrag.h"

#include <QDialog>

class InputShowListForm;
class InputStartWidget;
class OutPutWidgetForm;
class OutputStartForm;

namespace Ui {
class OffineForm;
}

// The offline model-data window: model export and model import with the
// pages of the device page, in the same stack order (0 is a start notice
// where the device page has its update page).
class OffineForm : public QDialog {
    Q_OBJECT
public:
    explicit OffineForm(QWidget* parent = nullptr);
    ~OffineForm() override;

    int currentPage() const;
    OutputStartForm* outputStartPage() const { return m_outputStart; }
    InputStartWidget* inputStartPage() const { return m_inputStart; }
    OutPutWidgetForm* outputListPage() const { return m_outputList; }
    InputShowListForm* inputListPage() const { return m_inputList; }

public slots:
    void ReturnBtnFun();
    void onMiniBtnFunction();
    void onCanselBtnFunction();
    void onGoToPage();
    void onSetQDevicesWidget(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void highlight(int button);
    void leaveLinkMode();

    Ui::OffineForm* ui;
    OutputStartForm* m_outputStart = nullptr;
    InputStartWidget* m_inputStart = nullptr;
    OutPutWidgetForm* m_outputList = nullptr;
    InputShowListForm* m_inputList = nullptr;
    WindowDrag m_drag;
};
