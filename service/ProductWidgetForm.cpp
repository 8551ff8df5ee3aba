#include "service/ProductWidgetForm.h"

#include "data/DataManager.h"
#include "net/AttachmentList.h"
#include "net/MySQLManager.h"
#include "service/AccountItem.h"
#include "ui/ShowToopTipsForm.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
QString shown(const QString& value) { return QCoreApplication::translate("FeedbackRequest", value.toUtf8().constData()); }
QString value(const QComboBox* combo) { return combo->currentIndex() < 0 ? QString() : combo->currentData().toString(); }
} // namespace

ProductWidgetForm::ProductWidgetForm(QWidget* parent)
    : QWidget(parent), m_model(new QComboBox(this)), m_hardware(new QLineEdit(this)), m_firmware(new QLineEdit(this)),
      m_other(new QLineEdit(this)), m_category(new QComboBox(this)), m_description(new QTextEdit(this)),
      m_attachBtn(new QPushButton(tr("添加附件"), this)), m_contactMethod(new QComboBox(this)),
      m_contactValue(new QLineEdit(this)), m_saveBtn(new QPushButton(tr("提 交"), this)),
      m_inforLabel(new QLabel(this)), m_fileCombox(new QComboBox(this)), m_fileList(new QListWidget(this)),
      m_showFiles(new QPushButton(this)), m_sucessLabel(new QLabel(tr("提交成功!"), this)),
      m_submission(new FeedbackSubmission(this)) {
    setObjectName(QStringLiteral("ProductWidgetForm"));
    m_model->setObjectName(QStringLiteral("comboBox01"));
    m_hardware->setObjectName(QStringLiteral("lineEdit01"));
    m_firmware->setObjectName(QStringLiteral("lineEdit02"));
    m_other->setObjectName(QStringLiteral("lineEdit03"));
    m_category->setObjectName(QStringLiteral("comboBox02"));
    m_description->setObjectName(QStringLiteral("textEdit"));
    m_attachBtn->setObjectName(QStringLiteral("pushButton"));
    m_contactMethod->setObjectName(QStringLiteral("comboBox03"));
    m_contactValue->setObjectName(QStringLiteral("lineEdit04"));
    m_saveBtn->setObjectName(QStringLiteral("saveBtn"));
    m_inforLabel->setObjectName(QStringLiteral("inforLabel"));
    m_fileCombox->setObjectName(QStringLiteral("fileCombox"));
    m_showFiles->setObjectName(QStringLiteral("showFiles"));
    m_sucessLabel->setObjectName(QStringLiteral("sucessLabel"));
    for (QPushButton* b : {m_attachBtn, m_saveBtn, m_showFiles})
        b->setCursor(Qt::PointingHandCursor);

    m_description->setAcceptRichText(false);
    m_description->setPlaceholderText(tr("请详细描述您遇到的问题或建议"));
    m_hardware->setPlaceholderText(tr("硬件版本"));
    m_firmware->setPlaceholderText(tr("固件版本"));
    m_other->setPlaceholderText(tr("其他版本"));
    for (const QString& c : FeedbackRequest::categories())
        m_category->addItem(shown(c), c);
    for (const QString& c : FeedbackRequest::contactMethods())
        m_contactMethod->addItem(shown(c), c);
    for (QComboBox* c : {m_model, m_category, m_contactMethod}) {
        c->setCurrentIndex(-1);
        c->setPlaceholderText(tr("请选择"));
    }
    // The attachment list: a combo whose popup rows carry a delete button.
    m_fileCombox->setModel(m_fileList->model());
    m_fileCombox->setView(m_fileList);
    m_fileCombox->setPlaceholderText(tr("无附件"));
    m_showFiles->installEventFilter(this);
    m_sucessLabel->hide();
    updateFilesButton();
    reloadModels();

    auto* versions = new QHBoxLayout;
    versions->addWidget(m_hardware);
    versions->addWidget(m_firmware);
    versions->addWidget(m_other);
    auto* files = new QHBoxLayout;
    files->addWidget(m_attachBtn);
    files->addWidget(m_fileCombox, 1);
    files->addWidget(m_showFiles);
    m_contactMethod->setMinimumWidth(160);
    auto* contact = new QHBoxLayout;
    contact->addWidget(m_contactMethod);
    contact->addWidget(m_contactValue, 1);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->addRow(tr("反馈产品型号:"), m_model);
    form->addRow(tr("版本信息:"), versions);
    form->addRow(tr("反馈问题类别:"), m_category);
    form->addRow(tr("问题描述:"), m_description);
    form->addRow(tr("附件:"), files);
    form->addRow(tr("希望回复联系方式:"), contact);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_inforLabel, 1);
    bottom->addWidget(m_sucessLabel);
    bottom->addWidget(m_saveBtn);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("feedbackCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 12, 16, 12);
    auto* title = new QLabel(tr("产品反馈"), card);
    title->setObjectName(QStringLiteral("sectionLabel"));
    cardLayout->addWidget(title);
    cardLayout->addLayout(form, 1);
    cardLayout->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addWidget(card);

    connect(m_saveBtn, &QPushButton::clicked, this, &ProductWidgetForm::onSaveBtnFun);
    connect(m_attachBtn, &QPushButton::clicked, this, &ProductWidgetForm::onFindFileBtn);
    connect(m_contactMethod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProductWidgetForm::currentTextFunction);
    connect(m_submission, &FeedbackSubmission::finished, this, &ProductWidgetForm::onSubmissionFinished);
}

void ProductWidgetForm::reloadModels() {
    const QStringList models = DataManager::instance()->productModels;
    QStringList current;
    for (int i = 0; i < m_model->count(); ++i)
        current << m_model->itemText(i);
    if (current == models)
        return;
    const QString chosen = value(m_model);
    m_model->clear();
    for (const QString& m : models)
        m_model->addItem(m, m);
    m_model->setCurrentIndex(models.indexOf(chosen));
}

void ProductWidgetForm::showEvent(QShowEvent* event) {
    reloadModels();
    QWidget::showEvent(event);
}

FeedbackRequest ProductWidgetForm::request() const {
    const DataManager* dm = DataManager::instance();
    FeedbackRequest r;
    r.userId = dm->userId;
    r.userName = dm->userName;
    r.model = value(m_model);
    r.hardwareVersion = m_hardware->text().trimmed();
    r.firmwareVersion = m_firmware->text().trimmed();
    r.otherVersion = m_other->text().trimmed();
    r.category = value(m_category);
    r.description = m_description->toPlainText();
    r.contactMethod = value(m_contactMethod);
    r.contactValue = m_contactValue->text().trimmed();
    r.attachments = m_files;
    return r;
}

bool ProductWidgetForm::addAttachment(const QString& path) {
    if (path.isEmpty() || m_files.contains(path))
        return false;
    QStringList files = m_files;
    files << path;
    if (!AttachmentList::fits(files)) {
        ShowToopTipsForm::ask(this, tr("提示"), tr("附件最多上传大小为50M，请注意上传文件大小!"), tr("确定"));
        return false;
    }
    m_files = files;
    auto* row = new QListWidgetItem(AttachmentList::fileName(path), m_fileList);
    row->setData(Qt::UserRole, path);
    auto* item = new AccountItem(path, m_fileList);
    m_fileList->setItemWidget(row, item);
    connect(item, &AccountItem::showAccount, this, &ProductWidgetForm::showAccount);
    connect(item, &AccountItem::removeAccount, this, &ProductWidgetForm::removeAccount);
    m_fileCombox->setCurrentIndex(m_fileList->count() - 1);
    updateFilesButton();
    return true;
}

void ProductWidgetForm::onFindFileBtn() {
    const QString path = QFileDialog::getOpenFileName(this, tr("选择文件"), QString(), tr("所有文件 (*.*);"));
    if (!path.isEmpty())
        addAttachment(path);
}

void ProductWidgetForm::showAccount(QString account) {
    for (int i = 0; i < m_fileList->count(); ++i)
        if (m_fileList->item(i)->data(Qt::UserRole).toString() == account)
            m_fileCombox->setCurrentIndex(i);
}

void ProductWidgetForm::removeAccount(QString account) {
    m_files.removeAll(account);
    for (int i = m_fileList->count() - 1; i >= 0; --i)
        if (m_fileList->item(i)->data(Qt::UserRole).toString() == account)
            delete m_fileList->takeItem(i);
    updateFilesButton();
}

void ProductWidgetForm::updateFilesButton() {
    m_showFiles->setText(m_files.isEmpty() ? QString() : tr("附件(%1)").arg(m_files.size()));
    m_showFiles->setVisible(!m_files.isEmpty());
}

void ProductWidgetForm::currentTextFunction(int index) {
    static const QStringList hints = {QStringLiteral("13800000000"), QStringLiteral("name@example.com")};
    m_contactValue->setPlaceholderText(index >= 0 && index < hints.size() ? hints.at(index) : QString());
}

void ProductWidgetForm::showMessage(const QString& text) {
    m_sucessLabel->hide();
    m_inforLabel->setText(text);
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(MessageMs);
}

void ProductWidgetForm::onSaveBtnFun() {
    if (m_submission->isRunning())
        return; // one submission at a time
    m_inforLabel->clear();
    if (!MySQLManager::instance()->isNetworkOnline()) {
        showMessage(tr("网络异常,请稍后再试!"));
        return;
    }
    const FeedbackRequest r = request();
    const QString problem = r.validate();
    if (!problem.isEmpty()) {
        showMessage(problem);
        return;
    }
    if (m_submission->start(r)) {
        m_saveBtn->setEnabled(false);
        m_inforLabel->setText(tr("提交中..."));
    }
}

void ProductWidgetForm::onSubmissionFinished(const FeedbackSubmission::Outcome& outcome) {
    m_saveBtn->setEnabled(true);
    m_number = outcome.number;
    if (!outcome.posted) {
        // The form keeps its contents for another try.
        showMessage(outcome.message);
        emit submissionEnded(false);
        return;
    }
    m_inforLabel->clear();
    resetForm();
    m_sucessLabel->show();
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(MessageMs);
    emit submissionEnded(true);
}

void ProductWidgetForm::resetForm() {
    for (QComboBox* c : {m_model, m_category, m_contactMethod})
        c->setCurrentIndex(-1);
    for (QLineEdit* e : {m_hardware, m_firmware, m_other, m_contactValue})
        e->clear();
    m_description->clear();
    m_files.clear();
    m_fileList->clear();
    updateFilesButton();
}

void ProductWidgetForm::handleTimeout() {
    m_inforLabel->clear();
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_sucessLabel->hide();
}

void ProductWidgetForm::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timerId)
        handleTimeout();
}

bool ProductWidgetForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_showFiles && event->type() == QEvent::Enter && m_fileList->count() > 0)
        m_fileCombox->showPopup();
    return QWidget::eventFilter(watched, event);
}
