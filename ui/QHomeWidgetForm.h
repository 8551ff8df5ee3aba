#pragma once

#include <QString>
#include <QWidget>

class ShowToopTipsForm;

namespace Ui {
class QHomeWidgetForm;
}

// The home page: the page the main window opens on. It knows whether a
// transmitter is attached and refuses the device page while none is.
class QHomeWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit QHomeWidgetForm(QWidget* parent = nullptr);
    ~QHomeWidgetForm() override;

    // True with a transmitter attached; otherwise asks for the home page,
    // shows the "no device" tip modally and returns false.
    bool isDeviceConnected();

    bool deviceAttached = false;

signals:
    void onSetCurrentIndex(int index);
    void onInitDeviceBtn(QString file, QString expor, QString impor);

private:
    Ui::QHomeWidgetForm* ui;
    ShowToopTipsForm* m_tip;
};
