/*
 * Holds the sender's contact fields, the consignee and express choice, and the product and commit
 * buttons, whose clicks it only re-emits as signals for its owner to act on. contact() reads the
 * fields into a RepairContact on demand, while setSubmitting, showSuccess and clearContact let the
 * owner drive the form around a submission. The message label and the success label share a single
 * timer id: each non-empty message or success restarts a MessageMs timer, and its expiry clears
 * both.
 */
#include "service/SelectProductForm.h"

#include "data/DataManager.h"
#include "ui/ProcessLauncher.h"
#include "ui/ShowToopTipsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

SelectProductForm::SelectProductForm(QWidget* parent)
    : QWidget(parent), m_user(new QLineEdit(this)), m_mobile(new QLineEdit(this)), m_wechat(new QLineEdit(this)),
      m_qq(new QLineEdit(this)), m_express(new QComboBox(this)), m_consignee(new QLineEdit(this)),
      m_policy(new QCheckBox(tr("我已经阅读并同意Korvex产品售后服务政策"), this)),
      m_addBtn(new QPushButton(tr("添加产品"), this)), m_deleteBtn(new QPushButton(tr("删除产品"), this)),
      m_commitBtn(new QPushButton(tr("提 交"), this)), m_policyBtn(new QPushButton(tr("查看售后服务政策"), this)),
      m_inforLabel(new QLabel(this)), m_sucessLabel(new QLabel(tr("提交成功!"), this)) {
    setObjectName(QStringLiteral("SelectProductForm"));
    setAttribute(Qt::WA_StyledBackground);
    m_user->setObjectName(QStringLiteral("lineEdit01"));
    m_mobile->setObjectName(QStringLiteral("lineEdit02"));
    m_wechat->setObjectName(QStringLiteral("lineEdit03"));
    m_qq->setObjectName(QStringLiteral("lineEdit04"));
    m_express->setObjectName(QStringLiteral("comboBox"));
    m_consignee->setObjectName(QStringLiteral("lineEdit05"));
    m_policy->setObjectName(QStringLiteral("checkBox"));
    m_addBtn->setObjectName(QStringLiteral("addBtn"));
    m_deleteBtn->setObjectName(QStringLiteral("deleteBtn"));
    m_commitBtn->setObjectName(QStringLiteral("commitBtn"));
    m_policyBtn->setObjectName(QStringLiteral("pushButton"));
    m_inforLabel->setObjectName(QStringLiteral("inforLabel"));
    m_sucessLabel->setObjectName(QStringLiteral("sucessLabel"));
    for (QPushButton* b : {m_addBtn, m_deleteBtn, m_commitBtn, m_policyBtn})
        b->setCursor(Qt::PointingHandCursor);

    m_mobile->setPlaceholderText(tr("(+86)手机号"));
    m_mobile->setMaxLength(11);
    m_wechat->setPlaceholderText(tr("微信号"));
    m_qq->setPlaceholderText(tr("QQ号"));
    // Each combo entry shows the display text but carries the raw choice as item data, which
    // contact() reads, so the request gets the choice key rather than the shown words.
    for (const QString& e : RepairRequest::expressChoices())
        m_express->addItem(RepairRequest::display(e), e);
    m_consignee->setPlaceholderText(tr("例：张三 13800000000 广东省深圳市南山区科技园路1号"));
    m_sucessLabel->hide();
    m_inforLabel->setWordWrap(true);

    auto* sender = new QLabel(tr("2.送修人联系方式"), this);
    sender->setObjectName(QStringLiteral("sectionLabel"));
    auto* consignee = new QLabel(tr("3.收货人信息"), this);
    consignee->setObjectName(QStringLiteral("sectionLabel"));
    auto* note = new QLabel(tr("注：平台暂仅支持中国大陆地区提供返修服务，非中国大陆地区请优先联系卖家"), this);
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setWordWrap(true);

    auto* contactForm = new QFormLayout;
    contactForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    contactForm->addRow(tr("用户名:"), m_user);
    contactForm->addRow(tr("手机号:"), m_mobile);
    contactForm->addRow(tr("微信号:"), m_wechat);
    contactForm->addRow(tr("QQ号:"), m_qq);
    auto* consigneeForm = new QFormLayout;
    consigneeForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    consigneeForm->addRow(tr("收件快递："), m_express);
    consigneeForm->addRow(tr("收货人:"), m_consignee);

    auto* productRow = new QHBoxLayout;
    productRow->addWidget(m_addBtn);
    productRow->addWidget(m_deleteBtn);
    productRow->addStretch(1);
    auto* policyRow = new QHBoxLayout;
    policyRow->addWidget(m_policy);
    policyRow->addWidget(m_policyBtn);
    policyRow->addStretch(1);
    auto* commitRow = new QHBoxLayout;
    commitRow->addWidget(m_inforLabel, 1);
    commitRow->addWidget(m_sucessLabel);
    commitRow->addWidget(m_commitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(productRow);
    layout->addWidget(sender);
    layout->addLayout(contactForm);
    layout->addWidget(consignee);
    layout->addLayout(consigneeForm);
    layout->addLayout(policyRow);
    layout->addWidget(note);
    layout->addLayout(commitRow);

    // No product is added, deleted or sent here; each click only becomes the matching signal.
    connect(m_addBtn, &QPushButton::clicked, this, &SelectProductForm::addBtnFun);
    connect(m_deleteBtn, &QPushButton::clicked, this, &SelectProductForm::deleteBtnFun);
    connect(m_commitBtn, &QPushButton::clicked, this, &SelectProductForm::commitBtnFun);
    connect(m_policyBtn, &QPushButton::clicked, this, &SelectProductForm::onLookSerivesBtn);
}

RepairContact SelectProductForm::contact() const {
    RepairContact c;
    // Fields are trimmed, so an entry of only spaces reaches validation as empty.
    c.userName = m_user->text().trimmed();
    c.mobile = m_mobile->text().trimmed();
    c.wechat = m_wechat->text().trimmed();
    c.qq = m_qq->text().trimmed();
    c.express = m_express->currentData().toString();
    c.consignee = m_consignee->text().trimmed();
    c.policyAccepted = m_policy->isChecked();
    return c;
}

void SelectProductForm::setSubmitting(bool submitting) {
    m_commitBtn->setEnabled(!submitting);
    m_addBtn->setEnabled(!submitting);
    m_deleteBtn->setEnabled(!submitting);
    // Ending a submission leaves the label text alone; the owner's next error message or success
    // label replaces the progress text.
    if (submitting) {
        m_sucessLabel->hide();
        m_inforLabel->setText(tr("提交中..."));
    }
}

void SelectProductForm::showSuccess() {
    m_inforLabel->clear();
    m_sucessLabel->show();
    // Any running timer is killed before a new one starts, so only one id is live and a later
    // message gets its full MessageMs instead of being cut short by an earlier timer.
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(MessageMs);
}

void SelectProductForm::clearContact() {
    for (QLineEdit* e : {m_user, m_mobile, m_wechat, m_qq, m_consignee})
        e->clear();
    // Index 0 is the first entry from RepairRequest::expressChoices.
    m_express->setCurrentIndex(0);
    m_policy->setChecked(false);
}

void SelectProductForm::addBtnFun() { emit addProduct(); }

void SelectProductForm::deleteBtnFun() { emit deleteProduct(); }

void SelectProductForm::commitBtnFun() {
    // The slot is public and can be called directly, so the button's enabled state, false while a
    // submission runs, is checked here too.
    if (m_commitBtn->isEnabled())
        emit commitProduct();
}

void SelectProductForm::onLookSerivesBtn() {
    const DataManager* dm = DataManager::instance();
    const QString path = dm->systemDirectory + dm->serviceFile;
    // Without the emptiness check an empty file name would leave path as the directory itself,
    // which may exist and would then be opened.
    if (dm->serviceFile.isEmpty() || !QFileInfo::exists(path)) {
        showInfoLable(tr("售后服务政策文件未下载，请联网后重新启动软件"));
        return;
    }
    ProcessLauncher::instance()->openUrl(QUrl::fromLocalFile(path));
}

void SelectProductForm::showInfoLable(QString str) {
    m_sucessLabel->hide();
    m_inforLabel->setText(str);
    if (m_timerId)
        killTimer(m_timerId);
    // An empty string just clears the label with no timer; 0 marks that none is running, since
    // startTimer never returns 0 for a timer it started.
    m_timerId = str.isEmpty() ? 0 : startTimer(MessageMs);
}

void SelectProductForm::handleTimeout() {
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_inforLabel->clear();
    m_sucessLabel->hide();
}

void SelectProductForm::timerEvent(QTimerEvent* event) {
    // Timer events with any other id are ignored.
    if (event->timerId() == m_timerId)
        handleTimeout();
}
