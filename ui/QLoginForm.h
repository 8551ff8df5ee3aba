#pragma once

#include "app/VerificationCode.h"
#include "ui/WindowDrag.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Sms;

// The login dialog: an account (mobile number or e-mail address), a
// verification code the web service sends to it, the privacy agreement, the
// language switch and the offline mode. Accepted only by a login the server
// took; the web service calls run off the interface thread.
class QLoginForm : public QDialog {
    Q_OBJECT
public:
    // Status codes of inforLabel.
    enum Status {
        NetworkError = 0,
        CodeSent = 1,
        WrongCode = 2,
        BadInput = 3,
        AgreementMissing = 4,
        LoginRejected = 5,
    };
    static constexpr int MessageTimeoutMs = 5000;
    static constexpr int CountdownSeconds = 60;

    explicit QLoginForm(QWidget* parent = nullptr);
    ~QLoginForm() override;

    int status() const { return m_status; }
    // No privacy dialog when shown, even with the agreement pending.
    void skipPrivacyPrompt() { m_privacyChecked = true; }
    // True while a code request or a login runs in the background.
    bool isBusy() const { return m_busy > 0; }
    // The offline window; the default opens the main window on the local
    // catalogues and waits until it is closed. Tests replace it.
    static std::function<void(QWidget* parent, bool english)>& offlineWindow();

public slots:
    void onMiniBtnFunction();
    void onCanselBtnFunction();
    void onSendMessagebox();
    void onLoginBtnFunction();
    void onInputUserLabel(QString user);
    void onInputPwdLabel(QString pwd);
    void on_pushButton_clicked();
    void onLanBtnFun();
    void onInitTimeFun();
    void on_modeBtn_clicked();

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildForm();
    void applyTexts();
    void showStatus(int status);
    void updateLoginButton();
    void setCodeButtonWaiting(bool waiting);
    void finishLogin(const QString& account);

    bool m_english = false;
    QString m_typedUser;
    QString m_loginUser;
    VerificationCode m_code;
    QString m_typedPwd;
    QTimer* m_startTimer;
    int m_status = -1;
    int m_countdownTimer = 0;
    int m_messageTimer = 0;
    int m_countdown = 0;
    bool m_canRequest = true;
    Sms* m_sms;
    int m_busy = 0;
    bool m_privacyChecked = false;
    WindowDrag m_drag;

    QLineEdit* m_user;
    QLineEdit* m_pwd;
    QPushButton* m_codeBtn;
    QPushButton* m_loginBtn;
    QLabel* m_infor;
    QCheckBox* m_checkBox;
    QPushButton* m_privacyBtn;
    QPushButton* m_lanBtn;
    QLabel* m_picture;
    QPushButton* m_modeBtn;
    QLabel* m_infor2;
    QLabel* m_title;
    QPushButton* m_minBtn;
    QPushButton* m_closeBtn;
};
