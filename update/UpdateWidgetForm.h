#pragma once

#include <QWidget>

class QLabel;

// Inner page 0 of the device page: the firmware update page. This frame
// shows the attached transmitter and its versions; choosing and running an
// update is added to it later.
class UpdateWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWidgetForm(QWidget* parent = nullptr);

    // Takes the device and version texts of the store afresh.
    void refreshDeviceLabels();

signals:
    // Asks the device page for one of its inner pages.
    void onSetCurrentIndex01(int index);
    // Asks the device page to apply the web service's import and export permissions.
    void switchUI();

private:
    QLabel* m_device;
    QLabel* m_versions;
};
