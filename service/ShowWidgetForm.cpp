/*
 * Runs the dialog that changes the account's mobile number or e-mail address. Asking for a code
 * checks the network and the value's form, then fetches a code from WebService through
 * BackgroundCall, remembers it bound to that value and starts a one-second countdown that keeps
 * the code button disabled for CountdownSeconds. Confirming passes only if m_code confirms the
 * current value with the typed code, then emits onSendUser and accepts. Any edit of the value
 * forgets the code, messages clear themselves after MessageTimeoutMs, and the frameless window is
 * dragged through WindowDrag.
 */
#include "service/ShowWidgetForm.h"

#include "app/BackgroundCall.h"
#include "net/WebService.h"
#include "platform/Platform.h"
#include "sms/Sms.h"
#include "ui/PictureButton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

ShowWidgetForm::ShowWidgetForm(Mode mode, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_sms(new Sms(this)), m_countdownTimer(new QTimer(this)),
      m_messageTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("ShowWidgetForm"));
    // Without a frame the dialog has no title bar of its own, so the mouse handlers below move it
    // through m_drag.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    resize(420, 260);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(40);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(mode == Mobile ? tr("修改手机号") : tr("修改邮箱"), titleBar);
    title->setObjectName(QStringLiteral("titleLabel"));
    QPushButton* closeBtn = PictureButton::createTitleButton(PictureButton::TitleLook::CloseOnDark,
                                                             QStringLiteral("closeBtn"), tr("关闭"), titleBar);
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(closeBtn);
    layout->addWidget(titleBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 8, 24, 0);
    body->setSpacing(12);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("user"));
    m_user->setMaxLength(64);
    m_user->setPlaceholderText(mode == Mobile ? tr("请输入手机号码+(86)") : tr("请输入邮箱"));
    body->addWidget(m_user);
    auto* codeRow = new QHBoxLayout;
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setMaxLength(16);
    m_line->setPlaceholderText(tr("请输入验证码"));
    m_codeBtn = new QPushButton(tr("获取验证码"), this);
    m_codeBtn->setObjectName(QStringLiteral("CodeBtn"));
    m_codeBtn->setMinimumWidth(128);
    codeRow->addWidget(m_line, 1);
    codeRow->addWidget(m_codeBtn);
    body->addLayout(codeRow);
    m_infor = new QLabel(this);
    m_infor->setObjectName(QStringLiteral("inforLabel"));
    m_infor->setWordWrap(true);
    body->addWidget(m_infor);
    auto* buttons = new QHBoxLayout;
    m_sureBtn = new QPushButton(tr("确定"), this);
    m_sureBtn->setObjectName(QStringLiteral("pushButton"));
    buttons->addStretch();
    buttons->addWidget(m_sureBtn);
    body->addLayout(buttons);
    layout->addLayout(body);
    for (QPushButton* b : {closeBtn, m_codeBtn, m_sureBtn})
        b->setCursor(Qt::PointingHandCursor);

    connect(closeBtn, &QPushButton::clicked, this, &ShowWidgetForm::on_closeBtn_clicked);
    connect(m_codeBtn, &QPushButton::clicked, this, &ShowWidgetForm::on_CodeBtn_clicked);
    connect(m_sureBtn, &QPushButton::clicked, this, &ShowWidgetForm::on_pushButton_clicked);
    // A code asked for one value never confirms another.
    connect(m_user, &QLineEdit::textChanged, this, [this] {
        m_code.clear();
        m_line->clear();
    });
    connect(m_countdownTimer, &QTimer::timeout, this, &ShowWidgetForm::handleTimeout);
    // Single-shot and restarted by each showMessage, so the newest message stays for the full
    // MessageTimeoutMs.
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, this, &ShowWidgetForm::clearTimeout);
}

ShowWidgetForm::~ShowWidgetForm() = default;

bool ShowWidgetForm::fitsMode(const QString& value) const {
    if (!VerificationCode::isAcceptableAccount(value))
        return false;
    if (m_mode == Mail)
        return value.contains(QLatin1Char('@'));
    // In Mobile mode every character must be a digit 0 to 9, so a value such as "+8613800000000"
    // is refused for its plus sign.
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void ShowWidgetForm::showMessage(const QString& text, bool error) {
    m_infor->setProperty("state", error ? QStringLiteral("error") : QStringLiteral("info"));
    // Unpolishing and polishing again makes the style re-read the changed state property.
    m_infor->style()->unpolish(m_infor);
    m_infor->style()->polish(m_infor);
    m_infor->setText(text);
    m_messageTimer->start(MessageTimeoutMs);
}

void ShowWidgetForm::on_CodeBtn_clicked() {
    m_infor->clear();
    const QString value = m_user->text().trimmed();
    if (!Platform::isOnline()) {
        showMessage(tr("网络异常,请稍后再试!"), true);
        return;
    }
    if (!fitsMode(value)) {
        showMessage(tr("请输入正确的邮箱或者手机号"), true);
        return;
    }
    // Checked after validation, so a wrong value still gets its message while a request or
    // countdown is running.
    if (m_busy || m_countdownTimer->isActive())
        return;
    m_busy = true;
    // Confirm is also locked while the code is being fetched, and comes back on with the reply
    // whatever it is.
    m_codeBtn->setEnabled(false);
    m_sureBtn->setEnabled(false);
    BackgroundCall::run<QString>(
        this, [value] { return WebService::getVerifyCode(value); },
        [this, value](QString code) {
            m_busy = false;
            m_sureBtn->setEnabled(true);
            qDebug() << "register code: " << (code.isEmpty() ? QStringLiteral("(none)") : QStringLiteral("(received)"));
            if (code.isEmpty()) {
                // Only a failed request frees the code button at once; after a sent code it stays
                // disabled until handleTimeout ends the countdown.
                m_codeBtn->setEnabled(true);
                qDebug() << "邮件发送失败!";
                showMessage(tr("请输入正确信息，仍旧异常联系售后！"), true);
                return;
            }
            if (value.contains(QLatin1Char('@')))
                qDebug() << "邮件发送成功!";
            // The value may have been edited while the request ran, which already cleared m_code;
            // the code is kept only if the field still holds the value it was sent for.
            if (m_user->text().trimmed() == value)
                m_code.remember(value, code);
            m_countdown = 0;
            m_codeBtn->setProperty("waiting", true);
            m_codeBtn->style()->unpolish(m_codeBtn);
            m_codeBtn->style()->polish(m_codeBtn);
            m_countdownTimer->start(1000);
            showMessage(tr("验证码已发送,请查看手机/邮箱!"), false);
        });
}

void ShowWidgetForm::handleTimeout() {
    ++m_countdown;
    // Ticks start one second after the send: the first gives remaining 59, the 59th gives 1, and
    // the 60th reaches 0, stops the timer and restores the button.
    const int remaining = CountdownSeconds - m_countdown;
    if (remaining >= 1) {
        m_codeBtn->setText(QString::number(remaining) + tr("s后重发"));
        return;
    }
    m_countdownTimer->stop();
    m_codeBtn->setText(tr("获取验证码"));
    m_codeBtn->setEnabled(true);
    m_codeBtn->setProperty("waiting", false);
    m_codeBtn->style()->unpolish(m_codeBtn);
    m_codeBtn->style()->polish(m_codeBtn);
}

void ShowWidgetForm::clearTimeout() { m_infor->clear(); }

void ShowWidgetForm::on_pushButton_clicked() {
    const QString value = m_user->text().trimmed();
    // The code is checked against the value now in the field, so a value changed after the send
    // fails here.
    if (!m_code.confirms(value, m_line->text())) {
        showMessage(tr("验证码错误!"), true);
        return;
    }
    // Emitted before accept(), so receivers get the new value while the dialog is still open.
    emit onSendUser(value);
    accept();
}

void ShowWidgetForm::on_closeBtn_clicked() { reject(); }

void ShowWidgetForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void ShowWidgetForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void ShowWidgetForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QDialog::mouseReleaseEvent(event);
}
