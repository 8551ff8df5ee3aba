#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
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

public slots:
    void onGoToPage();
    void onSetQDevicesWidget(int index);
    void onInitBtn(QString file, QString expor, QString impor);
    void onSwitchUI();

private:
    void highlight(int index);

    Ui::QDevicesWidgetForm* ui;
    UpdateWidgetForm* m_update = nullptr;
};
