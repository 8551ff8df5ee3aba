/*
 * Runs the frameless login dialog with a verification code: the user types an account, requests a
 * code and logs in with it, or leaves for offline mode. Both server calls run through
 * BackgroundCall, and m_busy counts the calls in flight so the buttons stay disabled until each
 * callback returns. A one-second timer counts down before another code may be requested, and a
 * second timer clears status messages after MessageTimeoutMs. Whether a login succeeded is judged
 * from DataManager's userId after the call; only then are the account and language saved and the
 * dialog accepted. A marker file in the file directory means the agreement is still pending.
 */
#include "ui/QLoginForm.h"

#include "app/BackgroundCall.h"
#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "data/IniCatalogue.h"
#include "device/USBManager.h"
#include "net/WebService.h"
#include "platform/Platform.h"
#include "sms/Sms.h"
#include "ui/InforForm.h"
#include "ui/OfflineEntry.h"
#include "ui/PictureButton.h"
#include "ui/ProcessLauncher.h"
#include "ui/UiLanguage.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
void restyle(QWidget* w) {
    // Unpolish and polish make the style sheet read dynamic properties such as "state", "active"
    // and "waiting" again; without them the look would not change.
    w->style()->unpolish(w);
    w->style()->polish(w);
}
} // namespace

std::function<void(QWidget*, bool)>& QLoginForm::offlineWindow() {
    // Returned by reference so callers can replace what the offline mode button opens; the default
    // opens the offline window.
    static std::function<void(QWidget*, bool)> runner = [](QWidget* parent, bool english) {
        OfflineEntry::runWindow(parent, english);
    };
    return runner;
}

QLoginForm::QLoginForm(QWidget* parent)
    : QDialog(parent), m_startTimer(new QTimer(this)), m_sms(new Sms(this)) {
    setObjectName(QStringLiteral("QLoginForm"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("KORVEX Assistant"));
    // Built before the palette, so size() below is already the fixed 480 x 560.
    buildForm();

    QPalette pal = palette();
    const QPixmap image(QStringLiteral(":/Img/newGroundBack.png"));
    if (!image.isNull()) {
        // The picture is scaled once to the fixed size; when it is missing a vertical gradient
        // fills the window.
        pal.setBrush(QPalette::Window, QBrush(image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    } else {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(0x0F, 0x1B, 0x2D));
        gradient.setColorAt(1, QColor(0x18, 0x30, 0x4F));
        pal.setBrush(QPalette::Window, QBrush(gradient));
    }
    setPalette(pal);
    setAutoFillBackground(true);

    // Disabled until both fields hold text; updateLoginButton enables it.
    m_loginBtn->setEnabled(false);
    DataManager* dm = DataManager::instance();
    // Set before the textChanged connections below, so the saved account does not run
    // onInputUserLabel; m_typedUser is therefore copied here.
    m_user->setText(dm->setting(QStringLiteral("system/user")));
    m_typedUser = m_user->text();
    m_user->setFocus();

    connect(m_minBtn, &QPushButton::clicked, this, &QLoginForm::onMiniBtnFunction);
    connect(m_closeBtn, &QPushButton::clicked, this, &QLoginForm::onCanselBtnFunction);
    connect(m_codeBtn, &QPushButton::clicked, this, &QLoginForm::onSendMessagebox);
    connect(m_loginBtn, &QPushButton::clicked, this, &QLoginForm::onLoginBtnFunction);
    connect(m_lanBtn, &QPushButton::clicked, this, &QLoginForm::onLanBtnFun);
    connect(m_user, &QLineEdit::textChanged, this, &QLoginForm::onInputUserLabel);
    connect(m_pwd, &QLineEdit::textChanged, this, &QLoginForm::onInputPwdLabel);
    connect(m_privacyBtn, &QPushButton::clicked, this, &QLoginForm::on_pushButton_clicked);
    connect(m_modeBtn, &QPushButton::clicked, this, &QLoginForm::on_modeBtn_clicked);

    connect(m_startTimer, &QTimer::timeout, this, &QLoginForm::onInitTimeFun);
    // This one-second timer only stops itself in onInitTimeFun.
    m_startTimer->start(1000);

    applyTexts();
    // onLanBtnFun toggles the language, so it is called only when the saved setting asks for
    // English.
    if (dm->english)
        onLanBtnFun();
}

QLoginForm::~QLoginForm() = default;

void QLoginForm::buildForm() {
    setFixedSize(480, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 12, 12, 24);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setFixedSize(24, 16);
    m_picture->setScaledContents(true);
    m_lanBtn = new QPushButton(this);
    m_lanBtn->setObjectName(QStringLiteral("LanBtn"));
    m_lanBtn->setCursor(Qt::PointingHandCursor);
    // The same title-row buttons as the main window's; their tooltips follow
    // the language with the other texts.
    m_minBtn = PictureButton::createTitleButton(PictureButton::TitleLook::MinimiseOnDark, QStringLiteral("minBtn"),
                                                QString(), this);
    m_closeBtn = PictureButton::createTitleButton(PictureButton::TitleLook::CloseOnDark, QStringLiteral("closeBtn"),
                                                  QString(), this);
    top->addWidget(m_picture);
    top->addWidget(m_lanBtn);
    top->addStretch();
    top->addWidget(m_minBtn);
    top->addWidget(m_closeBtn);
    layout->addLayout(top);

    auto* logo = new QLabel(QStringLiteral("KORVEX Assistant"), this);
    logo->setObjectName(QStringLiteral("loginLogoLabel"));
    layout->addSpacing(12);
    layout->addWidget(logo);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label"));
    layout->addWidget(m_title);
    layout->addSpacing(8);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(0, 0, 20, 0);
    fields->setSpacing(12);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("user"));
    m_user->setMaxLength(64);
    fields->addWidget(m_user);
    auto* codeRow = new QHBoxLayout;
    m_pwd = new QLineEdit(this);
    m_pwd->setObjectName(QStringLiteral("pwdLine"));
    m_pwd->setMaxLength(16);
    m_codeBtn = new QPushButton(this);
    m_codeBtn->setObjectName(QStringLiteral("CodeBtn"));
    m_codeBtn->setCursor(Qt::PointingHandCursor);
    m_codeBtn->setMinimumWidth(128);
    codeRow->addWidget(m_pwd, 1);
    codeRow->addWidget(m_codeBtn);
    fields->addLayout(codeRow);

    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    fields->addWidget(m_checkBox);
    auto* agreeRow = new QHBoxLayout;
    m_privacyBtn = new QPushButton(this);
    m_privacyBtn->setObjectName(QStringLiteral("pushButton"));
    m_privacyBtn->setCursor(Qt::PointingHandCursor);
    m_privacyBtn->setFlat(true);
    agreeRow->addSpacing(20);
    agreeRow->addWidget(m_privacyBtn);
    agreeRow->addStretch();
    fields->addLayout(agreeRow);

    m_loginBtn = new QPushButton(this);
    m_loginBtn->setObjectName(QStringLiteral("loginBtn"));
    m_loginBtn->setCursor(Qt::PointingHandCursor);
    m_loginBtn->setMinimumHeight(36);
    fields->addWidget(m_loginBtn);
    m_infor = new QLabel(this);
    m_infor->setObjectName(QStringLiteral("inforLabel"));
    m_infor->setWordWrap(true);
    m_infor->setMinimumHeight(36);
    fields->addWidget(m_infor);
    m_infor2 = new QLabel(this);
    m_infor2->setObjectName(QStringLiteral("inforLabel_2"));
    m_infor2->setWordWrap(true);
    fields->addWidget(m_infor2);
    layout->addLayout(fields);
    layout->addStretch();

    auto* bottom = new QHBoxLayout;
    m_modeBtn = new QPushButton(this);
    m_modeBtn->setObjectName(QStringLiteral("modeBtn"));
    m_modeBtn->setCursor(Qt::PointingHandCursor);
    bottom->addStretch();
    bottom->addWidget(m_modeBtn);
    bottom->addSpacing(20);
    layout->addLayout(bottom);
}

void QLoginForm::applyTexts() {
    m_user->setPlaceholderText(tr("邮箱号/(+86)手机号"));
    m_pwd->setPlaceholderText(tr("请输入验证码"));
    // Until the countdown's first tick the button keeps its plain text.
    if (m_countdownTimer && m_countdown > 0)
        m_codeBtn->setText(QString::number(CountdownSeconds - m_countdown) + tr("s后重发"));
    else
        m_codeBtn->setText(tr("获取验证码"));
    m_loginBtn->setText(tr("登 录"));
    m_checkBox->setText(tr("我已阅读并同意《隐私政策》,《服务条款》"));
    m_privacyBtn->setText(tr("查看《隐私政策》与《服务条款》"));
    // The switch names the other language in that language.
    m_lanBtn->setText(m_english ? QStringLiteral("中文简体") : QStringLiteral("English"));
    const QPixmap flag(m_english ? QStringLiteral(":/Img/english.png") : QStringLiteral(":/Img/chinese.png"));
    m_picture->setPixmap(flag);
    // A missing flag image hides the label instead of leaving an empty box.
    m_picture->setVisible(!flag.isNull());
    m_modeBtn->setText(tr("离线模式"));
    m_infor2->setText(tr("未注册账号登录将自动注册"));
    m_title->setText(tr("验证码登录"));
    m_minBtn->setToolTip(tr("最小化"));
    m_closeBtn->setToolTip(tr("退出"));
    // A message still on screen is written again in the new language; m_status records which one
    // it was.
    if (!m_infor->text().isEmpty() && m_status >= 0)
        showStatus(m_status);
}

void QLoginForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The agreement is pending (first start): it comes before anything else.
    if (!m_privacyChecked) {
        m_privacyChecked = true;
        // The marker means the agreement was never accepted; the dialog is queued so it opens over
        // the login window once that is shown.
        if (QFile::exists(DataManager::instance()->fileDirectory + QStringLiteral("TEST.txt")))
            QTimer::singleShot(0, this, &QLoginForm::on_pushButton_clicked);
    }
}

void QLoginForm::showStatus(int status) {
    // Stored before the switch, so even an unknown status is remembered, though nothing is shown
    // for it.
    m_status = status;
    QString text;
    bool error = true;
    switch (status) {
    case NetworkError:
        text = tr("网络异常,请稍后再试!");
        break;
    case CodeSent:
        text = tr("验证码已发送,请查看手机/邮箱!");
        error = false;
        break;
    case WrongCode:
        text = tr("验证码错误!");
        break;
    case BadInput:
        text = tr("请输入正确信息，仍旧异常联系售后！");
        break;
    case AgreementMissing:
        text = tr("请阅读隐私协议并勾选！");
        break;
    case LoginRejected:
        text = tr("登录失败，服务器未接受该账号，请稍后再试！");
        break;
    default:
        return;
    }
    // The style sheet colours it: errors red, the "code sent" notice light blue.
    m_infor->setProperty("state", error ? QStringLiteral("error") : QStringLiteral("info"));
    // The property is set before restyle so the new colour applies together with the new text.
    restyle(m_infor);
    m_infor->setText(text);
    if (m_messageTimer)
        killTimer(m_messageTimer);
    // Restarted for each message, so a new one gets the full MessageTimeoutMs before timerEvent
    // clears it.
    m_messageTimer = startTimer(MessageTimeoutMs);
}

void QLoginForm::updateLoginButton() {
    // m_busy above 0 means a server call is running; the button stays off until its callback.
    const bool ready = !m_user->text().isEmpty() && !m_pwd->text().isEmpty() && m_busy == 0;
    m_loginBtn->setEnabled(ready);
    m_loginBtn->setProperty("active", ready);
    restyle(m_loginBtn);
}

void QLoginForm::setCodeButtonWaiting(bool waiting) {
    m_codeBtn->setProperty("waiting", waiting);
    restyle(m_codeBtn);
}

void QLoginForm::onInputUserLabel(QString user) {
    m_infor->clear();
    // Changing the account also empties the code field.
    m_pwd->clear();
    m_typedUser = user;
    // A code requested for another account must not log this one in.
    m_code.clear();
    updateLoginButton();
}

void QLoginForm::onInputPwdLabel(QString pwd) {
    m_infor->clear();
    m_typedPwd = pwd;
    updateLoginButton();
}

void QLoginForm::onSendMessagebox() {
    const QString account = m_user->text().trimmed();
    // Checks run in this order: an unusable account, then no network; each shows its own message.
    if (!VerificationCode::isAcceptableAccount(account)) {
        showStatus(BadInput);
        return;
    }
    if (!Platform::isOnline()) {
        showStatus(NetworkError);
        return;
    }
    // A running countdown or a pending call makes a press do nothing, with no message.
    if (!m_canRequest || m_busy > 0)
        return;
    // The countdown starts again from zero for this request.
    m_countdown = 0;
    ++m_busy;
    m_codeBtn->setEnabled(false);
    updateLoginButton();
    BackgroundCall::run<QString>(
        this, [account] { return WebService::getVerifyCode(account); },
        [this, account](QString code) {
            --m_busy;
            m_codeBtn->setEnabled(true);
            updateLoginButton();
            qDebug() << "register code: " << (code.isEmpty() ? QStringLiteral("(none)") : QStringLiteral("(received)"));
            const bool mail = account.contains(QLatin1Char('@'));
            if (code.isEmpty()) {
                qDebug() << (mail ? "邮件发送失败!" : "短信发送失败!");
                // An empty code is reported as a bad address for e-mail accounts and as a network
                // error for phone numbers.
                showStatus(mail ? BadInput : NetworkError);
                return;
            }
            if (mail)
                qDebug() << "邮件发送成功!";
            // Only while the field still holds the account the code was asked for.
            if (m_user->text().trimmed() == account)
                m_code.remember(account, code);
            // The countdown starts whether or not the code was remembered; an earlier countdown
            // timer is killed so that only one ticks.
            m_canRequest = false;
            if (m_countdownTimer)
                killTimer(m_countdownTimer);
            m_countdownTimer = startTimer(1000);
            setCodeButtonWaiting(true);
            showStatus(CodeSent);
        });
}

void QLoginForm::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_countdownTimer) {
        ++m_countdown;
        const int remaining = CountdownSeconds - m_countdown;
        // Tick k shows CountdownSeconds - k seconds; the tick where that reaches 0 allows requests
        // again and stops the timer.
        if (remaining >= 1) {
            m_canRequest = false;
            m_codeBtn->setText(QString::number(remaining) + tr("s后重发"));
        } else {
            m_canRequest = true;
            m_codeBtn->setText(tr("获取验证码"));
            setCodeButtonWaiting(false);
            killTimer(m_countdownTimer);
            m_countdownTimer = 0;
        }
    } else if (event->timerId() == m_messageTimer) {
        // The message timer fires once: it is killed here and recreated by the next showStatus.
        killTimer(m_messageTimer);
        m_messageTimer = 0;
        if (!m_infor->text().isEmpty())
            m_infor->clear();
    }
}

void QLoginForm::onLoginBtnFunction() {
    const QString account = m_user->text().trimmed();
    // Checks run in this order, so the first one that fails decides the message.
    if (!Platform::isOnline()) {
        showStatus(NetworkError);
        return;
    }
    if (!m_checkBox->isChecked()) {
        showStatus(AgreementMissing);
        return;
    }
    if (account.isEmpty()) {
        showStatus(BadInput);
        return;
    }
    // confirms ties the code to the account it was requested for; onInputUserLabel clears it when
    // the account changes.
    if (!m_code.confirms(account, m_pwd->text())) {
        showStatus(WrongCode);
        return;
    }
    // A press during a running call still sees the messages of the checks above, then does
    // nothing.
    if (m_busy > 0)
        return;
    m_loginUser = account;
    // The code is copied before the call so the background function does not read m_code.
    const QString code = m_code.code();
    ++m_busy;
    updateLoginButton();
    m_codeBtn->setEnabled(false);
    BackgroundCall::run<bool>(
        this, [account, code] { return WebService::login(account, code, 1); },
        [this, account](bool) {
            --m_busy;
            m_codeBtn->setEnabled(true);
            updateLoginButton();
            finishLogin(account);
        });
}

void QLoginForm::finishLogin(const QString& account) {
    DataManager* dm = DataManager::instance();
    if (dm->userId.isEmpty()) {
        // The server did not take the login: nothing is remembered.
        qDebug() << "login rejected by the server";
        showStatus(LoginRejected);
        return;
    }
    // The account and its flags are saved only after the server gave a user id.
    dm->setSetting(QStringLiteral("system/key"), QStringLiteral("0"));
    dm->setSetting(QStringLiteral("system/user"), account);
    dm->setSetting(QStringLiteral("system/showPwd"), QStringLiteral("1"));
    USBManager::getInstance()->closeDevice();
    dm->offlineMode = false;
    // The chosen language is saved as "en" or "ch" before the dialog is accepted.
    dm->setSetting(QStringLiteral("system/remarks1"), m_english ? QStringLiteral("en") : QStringLiteral("ch"));
    accept();
}

void QLoginForm::onLanBtnFun() {
    m_english = !m_english;
    UiLanguage::setEnglish(m_english);
    applyTexts();
}

void QLoginForm::on_pushButton_clicked() {
    DataManager* dm = DataManager::instance();
    // Both texts come from the login catalogue file in the file directory; an empty text is
    // replaced just below.
    const IniCatalogue ini(dm->fileDirectory + ContentCatalogues::loginFileName(dm));
    QString policy = ini.text(QStringLiteral("Tips01/string"));
    QString terms = ini.text(QStringLiteral("Tips02/string"));
    // Before the first download (first start) there is no text yet: say so
    // instead of showing an empty page.
    const QString notYet = tr("协议文本尚未下载。连接网络并登录后，可在此查看最新的《隐私政策》和《服务条款》。");
    if (policy.isEmpty())
        policy = notYet;
    if (terms.isEmpty())
        terms = notYet;
    InforForm dialog(this);
    dialog.setTexts(policy, terms);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog's answer sets the agreement box, which is checked only when the dialog is
    // accepted.
    m_checkBox->setChecked(accepted);
    dm->setSetting(QStringLiteral("system/remarks1"), m_english ? QStringLiteral("en") : QStringLiteral("ch"));
    const QString marker = dm->fileDirectory + QStringLiteral("TEST.txt");
    // Without the marker, the agreement was already given and the answer only sets the box.
    if (!QFile::exists(marker))
        return;
    if (accepted) {
        // Removing the marker keeps showEvent from opening the agreement on the next start.
        QFile::remove(marker);
    } else {
        // Without the agreement the program cannot serve: it ends.
        reject();
        ProcessLauncher::instance()->quit(0);
    }
}

void QLoginForm::on_modeBtn_clicked() {
    OfflineEntry::loadLocalCatalogues();
    // Local catalogues are loaded first, then the offline window opens through the replaceable
    // runner.
    offlineWindow()(this, m_english);
}

void QLoginForm::onInitTimeFun() { m_startTimer->stop(); }

void QLoginForm::onCanselBtnFunction() {
    reject();
    // The dialog is rejected, then the application's event loop ends with code 0.
    ProcessLauncher::instance()->quit(0);
}

void QLoginForm::onMiniBtnFunction() { setWindowState(Qt::WindowMinimized); }

// The frameless window is dragged through m_drag's press, move and release.
void QLoginForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void QLoginForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void QLoginForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    // The release is still passed on to QDialog.
    QDialog::mouseReleaseEvent(event);
}
