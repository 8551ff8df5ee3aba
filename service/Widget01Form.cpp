/*
 * Shows and edits the signed-in user's profile, whose values come from the web service through
 * `reload` and are kept in `m_info`. Saving copies the edited fields over a copy of `m_info` and
 * sends that copy to the service. Both calls run through `BackgroundCall` and count in `m_busy`,
 * and the save button is enabled only while that counter is zero. The phone and mail fields are
 * read-only and change only through a `ShowWidgetForm` dialog, whose `onSendUser` signal lands in
 * `onGetUser`. The error text and the success label both clear themselves after
 * `MessageTimeoutMs`, through the one timer `showMessage` starts.
 */
#include "service/Widget01Form.h"

#include "app/BackgroundCall.h"
#include "data/DataManager.h"
#include "platform/Platform.h"
#include "service/ShowWidgetForm.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

Widget01Form::Widget01Form(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Widget01Form"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* head = new QLabel(tr("基本资料"), this);
    head->setObjectName(QStringLiteral("pageTitleLabel"));
    layout->addWidget(head);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Rows 0 to 6 of the grid hold the fields; the phone and mail change buttons go into column 2
    // of rows 2 and 4.
    m_account = addField(grid, 0, tr("账号:"), "accountEdit");
    m_account->setReadOnly(true);
    m_wechat = addField(grid, 1, tr("微信："), "wechatEdit");
    m_phone = addField(grid, 2, tr("手机："), "phoneEdit");
    m_qq = addField(grid, 3, tr("QQ:"), "qqEdit");
    m_mail = addField(grid, 4, tr("邮箱:"), "mailEdit");
    m_facebook = addField(grid, 5, tr("Facebook："), "facebookEdit");
    m_address = addField(grid, 6, tr("收货信息"), "addressEdit");
    m_address->setPlaceholderText(tr("例：张三 13800000000 某某省某某市某某路1号"));
    // Contact values change only through a code sent to the new value.
    m_phone->setReadOnly(true);
    m_mail->setReadOnly(true);
    m_phoneBtn = new QPushButton(tr("修改"), this);
    m_phoneBtn->setObjectName(QStringLiteral("phonoBtn"));
    m_mailBtn = new QPushButton(tr("修改"), this);
    m_mailBtn->setObjectName(QStringLiteral("messageBtn"));
    grid->addWidget(m_phoneBtn, 2, 2);
    grid->addWidget(m_mailBtn, 4, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    m_infor = new QLabel(this);
    m_infor->setObjectName(QStringLiteral("inforLabel"));
    m_infor->setProperty("state", QStringLiteral("error"));
    m_success = new QLabel(tr("保存成功!"), this);
    m_success->setObjectName(QStringLiteral("sucessLabel"));
    m_success->setProperty("state", QStringLiteral("success"));
    m_success->hide();
    m_saveBtn = new QPushButton(tr("保 存"), this);
    m_saveBtn->setObjectName(QStringLiteral("pushButton"));
    m_saveBtn->setMinimumWidth(120);
    bottom->addWidget(m_infor, 1);
    bottom->addWidget(m_success);
    bottom->addWidget(m_saveBtn);
    layout->addLayout(bottom);
    layout->addStretch();
    for (QPushButton* b : {m_phoneBtn, m_mailBtn, m_saveBtn})
        b->setCursor(Qt::PointingHandCursor);

    connect(m_saveBtn, &QPushButton::clicked, this, &Widget01Form::onSureBtn);
    connect(m_phoneBtn, &QPushButton::clicked, this, &Widget01Form::onChangePhonoBtn);
    connect(m_mailBtn, &QPushButton::clicked, this, &Widget01Form::onChangMessageBtn);
    // The constructor loads the profile at once, so the save button may start disabled until the
    // first fetch returns.
    reload();
}

Widget01Form::~Widget01Form() = default;

// Each field is limited to 128 characters, and its object name is the name passed in here.
QLineEdit* Widget01Form::addField(QGridLayout* grid, int row, const QString& label, const char* name) {
    auto* l = new QLabel(label, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(128);
    grid->addWidget(l, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// The account comes from local settings, so it shows even when no user id is set; without an id,
// no fetch starts and the other fields keep their text.
void Widget01Form::reload() {
    DataManager* dm = DataManager::instance();
    m_account->setText(dm->setting(QStringLiteral("system/user")));
    if (dm->userId.isEmpty())
        return;
    // `m_busy` is a count rather than a flag. If `reload` runs twice before either call returns,
    // it reaches 2, and the button comes back only when the second reply brings it to 0.
    ++m_busy;
    m_saveBtn->setEnabled(false);
    BackgroundCall::run<WebService::UserInfo>(
        this, [] { return WebService::getCurrentUserInfo(); },
        [this](WebService::UserInfo info) {
            --m_busy;
            m_saveBtn->setEnabled(m_busy == 0);
            fill(info);
        });
}

// `m_info` keeps every field of the service record, including ones with no edit here, so a later
// save sends them back unchanged.
void Widget01Form::fill(const WebService::UserInfo& info) {
    m_info = info;
    m_wechat->setText(info.VX);
    m_phone->setText(info.tel);
    m_qq->setText(info.QQ);
    m_mail->setText(info.email);
    m_facebook->setText(info.facebook);
    m_address->setText(info.address);
    // The feedback page takes the first entry (the account).
    DataManager::instance()->personalData = QStringList{m_account->text(), m_wechat->text(), m_phone->text(),
                                                        m_qq->text(),      m_mail->text(),   m_facebook->text(),
                                                        m_address->text()};
}

// Starting a new message kills any running timer first, so the text stays the full
// `MessageTimeoutMs` counted from the latest message.
void Widget01Form::showMessage(const QString& text) {
    m_infor->setText(text);
    if (m_messageTimer)
        killTimer(m_messageTimer);
    m_messageTimer = startTimer(MessageTimeoutMs);
}

// The offline check comes before the busy check, so an offline click always shows the error, even
// while a load is still pending.
void Widget01Form::onSureBtn() {
    m_infor->clear();
    if (!Platform::isOnline()) {
        showMessage(tr("网络异常,请稍后再试!"));
        return;
    }
    if (m_busy > 0)
        return;
    // Fields without an edit on this page are carried over from the last fetched or saved record.
    WebService::UserInfo info = m_info;
    info.VX = m_wechat->text();
    info.tel = m_phone->text();
    info.QQ = m_qq->text();
    info.email = m_mail->text();
    info.facebook = m_facebook->text();
    info.address = m_address->text();
    ++m_busy;
    m_saveBtn->setEnabled(false);
    BackgroundCall::run<bool>(
        this, [info] { return WebService::modifyCurrentUserInfo(info); },
        [this, info](bool ok) {
            --m_busy;
            m_saveBtn->setEnabled(m_busy == 0);
            if (!ok) {
                showMessage(tr("网络异常,请稍后再试!"));
                return;
            }
            // After a successful save, `fill` makes `m_info` and the shared personal data match
            // what was stored. The success label then uses the same timer as errors, so it hides
            // after 3000 ms.
            fill(info);
            m_success->show();
            if (m_messageTimer)
                killTimer(m_messageTimer);
            m_messageTimer = startTimer(MessageTimeoutMs);
        });
}

// Other timers are ignored. The message timer is single-use: it is killed and zeroed here, so
// `showMessage` knows no timer is running.
void Widget01Form::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_messageTimer)
        return;
    killTimer(m_messageTimer);
    m_messageTimer = 0;
    m_infor->clear();
    m_success->hide();
}

void Widget01Form::onChangePhonoBtn() { openChange(ShowWidgetForm::Mobile); }

void Widget01Form::onChangMessageBtn() { openChange(ShowWidgetForm::Mail); }

// The dialog lives on the stack and runs modally. `m_dialog` points to it only while `exec` runs,
// and is reset before the dialog is destroyed.
void Widget01Form::openChange(int mode) {
    m_changeMode = mode;
    ShowWidgetForm dialog(static_cast<ShowWidgetForm::Mode>(mode), this);
    connect(&dialog, &ShowWidgetForm::onSendUser, this, &Widget01Form::onGetUser);
    m_dialog = &dialog;
    dialog.exec();
    m_dialog = nullptr;
}

// `m_changeMode` tells which field the confirmed value goes to. Any mode other than `Mobile`
// writes the mail field.
void Widget01Form::onGetUser(QString string) {
    // Stored with the next save.
    if (m_changeMode == ShowWidgetForm::Mobile)
        m_phone->setText(string);
    else
        m_mail->setText(string);
}
