#pragma once

#include <QString>
#include <QWidget>

class InputShowListForm;
class InputStartWidget;
class OutPutWidgetForm;
class OutputStartForm;
class UpdateWidgetForm;

namespace Ui {
class QDevicesWidgetForm;
}

// The device page: three function buttons over a stack of five inner pages
// (firmware update, model export start, model import start, export list,
// import list).
class QDevicesWidgetForm : public QWidget {
    Q_OBJECT
public:
    // Longest wait for the identity query of an arrival before a page
    // exchanges on the link itself (the query's six steps of one second).
    static constexpr int LinkWaitMs = 7000;
    static constexpr int ReceiverCheckMs = 500;

    explicit QDevicesWidgetForm(QWidget* parent = nullptr);
    ~QDevicesWidgetForm() override;

    // From an inner list page back to its start page (4 to 2, 3 to 1).
    void stepBack();
    // 0: first button highlighted, page 0; 100: none highlighted, page 0;
    // any other value only shows that inner page.
    void resetButtons(int index);
    // The update page takes the device and version texts of the store afresh.
    void refreshUpdatePage();
    int currentInnerPage() const;

    UpdateWidgetForm* updatePage() const { return m_update; }
    OutputStartForm* outputStartPage() const { return m_outputStart; }
    InputStartWidget* inputStartPage() const { return m_inputStart; }
    OutPutWidgetForm* outputListPage() const { return m_outputList; }
    InputShowListForm* inputListPage() const { return m_inputList; }

public slots:
    void onGoToPage();
    void onSetQDevicesWidget(int index);
    void onInitBtn(QString file, QString expor, QString impor);
    void onSwitchUI();

private:
    void highlight(int index);
    // Waits for a worker that holds the link; false (and a tip) when it does not end in time.
    bool linkFree();
    // Tells the user to switch a powered receiver off before a model transfer.
    void checkReceiver();

    Ui::QDevicesWidgetForm* ui;
    UpdateWidgetForm* m_update;
    OutputStartForm* m_outputStart;
    InputStartWidget* m_inputStart;
    OutPutWidgetForm* m_outputList;
    InputShowListForm* m_inputList;
};
