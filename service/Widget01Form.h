#pragma once

#include "net/WebService.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class ShowWidgetForm;

// Personal data: the account, the profile fields of the web service and the
// shipping address. Mobile number and e-mail address change only through a
// verification code sent to the new value; "保 存" stores the profile.
// Loading and saving run off the interface thread.
class Widget01Form : public QWidget {
    Q_OBJECT
public:
    static constexpr int MessageTimeoutMs = 3000;

    explicit Widget01Form(QWidget* parent = nullptr);
    ~Widget01Form() override;

    // Fetches the profile again (the account may have changed).
    void reload();
    bool isBusy() const { return m_busy > 0; }
    // The contact-change dialog while it is open (tests drive it).
    ShowWidgetForm* changeDialog() const { return m_dialog; }

public slots:
    void onSureBtn();
    void onChangePhonoBtn();
    void onChangMessageBtn();
    void onGetUser(QString string);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QLineEdit* addField(class QGridLayout* grid, int row, const QString& label, const char* name);
    void fill(const WebService::UserInfo& info);
    void openChange(int mode);
    void showMessage(const QString& text);

    WebService::UserInfo m_info;
    QLineEdit* m_account;
    QLineEdit* m_wechat;
    QLineEdit* m_phone;
    QLineEdit* m_qq;
    QLineEdit* m_mail;
    QLineEdit* m_facebook;
    QLineEdit* m_address;
    QPushButton* m_phoneBtn;
    QPushButton* m_mailBtn;
    QPushButton* m_saveBtn;
    QLabel* m_infor;
    QLabel* m_success;
    ShowWidgetForm* m_dialog = nullptr;
    int m_changeMode = 0;
    int m_messageTimer = 0;
    int m_busy = 0;
};
