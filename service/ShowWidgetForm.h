/*
 * Declares the change dialog with its mode, timing constants and the state its slots share.
 */
#pragma once

#include "app/VerificationCode.h"
#include "ui/WindowDrag.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Sms;

// Changing the account's mobile number or e-mail address: a code is sent to
// the new value, and only that code for exactly that value confirms it.
class ShowWidgetForm : public QDialog {
    Q_OBJECT
public:
    // Mode picks the title, the placeholder and the rule fitsMode applies.
    enum Mode { Mobile, Mail };
    // The countdown runs this many one-second ticks before the code button is free again.
    static constexpr int CountdownSeconds = 60;
    static constexpr int MessageTimeoutMs = 3000;

    explicit ShowWidgetForm(Mode mode, QWidget* parent = nullptr);
    ~ShowWidgetForm() override;

    Mode mode() const { return m_mode; }
    bool isBusy() const { return m_busy; }

signals:
    void onSendUser(QString user);

public slots:
    void on_closeBtn_clicked();
    void on_CodeBtn_clicked();
    void on_pushButton_clicked();
    void handleTimeout();
    void clearTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showMessage(const QString& text, bool error);
    bool fitsMode(const QString& value) const;

    Mode m_mode;
    // Holds the last code together with the value it was sent for.
    VerificationCode m_code;
    Sms* m_sms;
    QLineEdit* m_user;
    QLineEdit* m_line;
    QPushButton* m_codeBtn;
    QPushButton* m_sureBtn;
    QLabel* m_infor;
    QTimer* m_countdownTimer;
    QTimer* m_messageTimer;
    int m_countdown = 0;
    // True from a code request until its reply arrives.
    bool m_busy = false;
    WindowDrag m_drag;
};
