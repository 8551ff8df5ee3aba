/*
 * Builds the form for one product of a repair request, and product() collects its fields into a
 * RepairProduct. Attachments live in m_files, with one AccountItem row per entry in m_fileLayout.
 * Both the file button and the diagnostics button go through addAttachment, so the size check and
 * duplicate check apply to both. Row signals come back to showAccount and removeAccount, which
 * keep the list and the rows matched by path. A short tip label is shown by showTip and hidden
 * again by the widget's own timer.
 */
#include "service/AddProductForm.h"

#include "data/DataManager.h"
#include "net/AttachmentList.h"
#include "service/AccountItem.h"
#include "service/Widget03Form.h"
#include "ui/ProcessLauncher.h"
#include "ui/ShowToopTipsForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>

namespace {
// A combo whose items show translated texts but keep the stored values.
void fill(QComboBox* combo, const QStringList& values) {
    // The translated text is what the user sees, while the raw value is stored as item data so
    // that value() can return it unchanged.
    for (const QString& v : values)
        combo->addItem(RepairRequest::display(v), v);
}
// With nothing chosen (index -1) this yields an empty string rather than the first item's value.
QString value(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}
} // namespace

AddProductForm::AddProductForm(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_model(new QComboBox(this)), m_serial(new QLineEdit(this)),
      m_lookBtn(new QPushButton(tr("如何查看序列号"), this)), m_fault(new QComboBox(this)),
      m_description(new QPlainTextEdit(this)), m_shop(new QLineEdit(this)), m_time(new QComboBox(this)),
      m_parts(new QComboBox(this)), m_fileBtn(new QPushButton(tr("添加附件"), this)),
      m_removeBtn(new QPushButton(tr("删除产品"), this)), m_tipLabel(new QLabel(this)),
      m_fileLayout(new QVBoxLayout) {
    setObjectName(QStringLiteral("AddProductForm"));
    setAttribute(Qt::WA_StyledBackground);
    m_title->setObjectName(QStringLiteral("sectionLabel"));
    m_model->setObjectName(QStringLiteral("comboBox01"));
    m_serial->setObjectName(QStringLiteral("lineEdit01"));
    m_lookBtn->setObjectName(QStringLiteral("lookBtn"));
    m_fault->setObjectName(QStringLiteral("comboBox02"));
    m_description->setObjectName(QStringLiteral("textEdit"));
    m_shop->setObjectName(QStringLiteral("lineEdit02"));
    m_time->setObjectName(QStringLiteral("comboBox03"));
    m_parts->setObjectName(QStringLiteral("comboBox04"));
    m_fileBtn->setObjectName(QStringLiteral("fileBtn"));
    m_diagBtn = new QPushButton(tr("附加诊断包"), this);
    m_diagBtn->setObjectName(QStringLiteral("diagBtn"));
    m_diagBtn->setToolTip(tr("日志、版本、遥控器信息和设置打包成一个文件，供售后分析问题（密码等机密信息已隐去）"));
    m_removeBtn->setObjectName(QStringLiteral("removeBtn"));
    m_tipLabel->setObjectName(QStringLiteral("tipLabel"));
    for (QPushButton* b : {m_lookBtn, m_fileBtn, m_diagBtn, m_removeBtn})
        b->setCursor(Qt::PointingHandCursor);

    // Model names are not translated: the shown text and the stored data are the same string.
    for (const QString& m : RepairRequest::models())
        m_model->addItem(m, m);
    fill(m_fault, RepairRequest::faultTypes());
    fill(m_time, RepairRequest::purchaseTimes());
    fill(m_parts, RepairRequest::returnPartChoices());
    // Model, fault and purchase time are the user's choice: none at first.
    for (QComboBox* c : {m_model, m_fault, m_time}) {
        // Index -1 leaves the combo empty, with its placeholder showing. m_parts is not in this
        // list, so it starts on its first choice.
        c->setCurrentIndex(-1);
        c->setPlaceholderText(tr("请选择"));
    }
    // The cap of 11 matches the longest serial the placeholder names. Spaces are stripped
    // separately in oneditTextChanged.
    m_serial->setMaxLength(11);
    m_serial->setPlaceholderText(tr("8或11位二维码序列号"));
    m_description->setPlaceholderText(tr("故障现象描述（购买凭证照片、故障现象视频/照片——请通过附件上传）"));
    m_description->setFixedHeight(72);
    // The look button appears only for models listed by serialHelpModels (see onCurrentIndex). The
    // tip label appears only while a tip is showing.
    m_lookBtn->hide();
    m_tipLabel->hide();

    auto* serialRow = new QHBoxLayout;
    serialRow->addWidget(m_serial, 1);
    serialRow->addWidget(m_lookBtn);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileBtn);
    fileRow->addWidget(m_diagBtn);
    m_diagBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fileRow->addWidget(m_tipLabel, 1);
    m_fileBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* fileBox = new QVBoxLayout;
    fileBox->addLayout(fileRow);
    m_fileLayout->setSpacing(2);
    fileBox->addLayout(m_fileLayout);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->addRow(tr("维修产品型号："), m_model);
    form->addRow(tr("二维码序列号:"), serialRow);
    form->addRow(tr("故障类型"), m_fault);
    form->addRow(tr("故障现象描述"), m_description);
    form->addRow(tr("购买店铺名称："), m_shop);
    form->addRow(tr("购买时间:"), m_time);
    form->addRow(tr("如有更换配件，需要退回旧的维修物料："), m_parts);
    form->addRow(tr("附件"), fileBox);

    auto* head = new QHBoxLayout;
    head->addWidget(m_title, 1);
    head->addWidget(m_removeBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(head);
    layout->addLayout(form);
    // Every form starts as #1, and the owner renumbers it through setNumber.
    setNumber(1);

    // currentTextChanged delivers the model text, which is also its stored value, so
    // onCurrentIndex can compare it directly.
    connect(m_model, &QComboBox::currentTextChanged, this, &AddProductForm::onCurrentIndex);
    connect(m_serial, &QLineEdit::textChanged, this, &AddProductForm::oneditTextChanged);
    connect(m_lookBtn, &QPushButton::clicked, this, &AddProductForm::onLookBtn);
    connect(m_fileBtn, &QPushButton::clicked, this, &AddProductForm::onFindFileBtn);
    connect(m_diagBtn, &QPushButton::clicked, this, &AddProductForm::onDiagnosticsBtn);
    // The remove button only re-emits deleteSingnals. Removing the form is left to whoever
    // listens.
    connect(m_removeBtn, &QPushButton::clicked, this, &AddProductForm::deleteSingnals);
}

void AddProductForm::setNumber(int number) {
    m_title->setText(tr("1.送修产品信息") + QStringLiteral("  #%1").arg(number));
}

// Serial and shop are trimmed, while the description is kept exactly as typed. Unchosen combos
// give empty strings.
RepairProduct AddProductForm::product() const {
    RepairProduct p;
    p.model = value(m_model);
    p.serial = m_serial->text().trimmed();
    p.faultType = value(m_fault);
    p.description = m_description->toPlainText();
    p.shop = m_shop->text().trimmed();
    p.purchaseTime = value(m_time);
    p.returnParts = value(m_parts);
    p.attachments = m_files;
    return p;
}

// An empty path or one already attached is refused silently. The size check runs on a candidate
// list, so m_files stays unchanged when AttachmentList::fits rejects it.
bool AddProductForm::addAttachment(const QString& path) {
    if (path.isEmpty() || m_files.contains(path))
        return false;
    QStringList files = m_files;
    files << path;
    if (!AttachmentList::fits(files)) {
        ShowToopTipsForm::ask(this, tr("提示"), tr("附件最多上传大小为50M，请注意上传文件大小!"), tr("确定"));
        return false;
    }
    m_files = files;
    // The row reports back to this form, and its path is later the key for finding and removing
    // it.
    auto* item = new AccountItem(path, this);
    connect(item, &AccountItem::showAccount, this, &AddProductForm::showAccount);
    connect(item, &AccountItem::removeAccount, this, &AddProductForm::removeAccount);
    m_fileLayout->addWidget(item);
    return true;
}

void AddProductForm::onFindFileBtn() {
    // An empty path means the dialog was cancelled.
    const QString path = QFileDialog::getOpenFileName(this, tr("选择文件"), QString(), tr("所有文件 (*.*);"));
    if (!path.isEmpty())
        addAttachment(path);
}

void AddProductForm::onDiagnosticsBtn() {
    // The flag, together with the disabled button, keeps a second write from starting while one is
    // in progress.
    if (m_writingDiagnostics)
        return;
    // The upload reads the file after this item may be gone, so it lives in
    // a folder of this run under the system's temporary directory.
    const QString dir = QDir::temp().filePath(
        QStringLiteral("korvex-diagnostics-%1").arg(QCoreApplication::applicationPid()));
    // If the folder cannot be created, the message shows the folder path in native form.
    if (!QDir().mkpath(dir)) {
        ShowToopTipsForm::ask(this, tr("提示"), tr("诊断包生成失败：%1").arg(QDir::toNativeSeparators(dir)), tr("确定"));
        return;
    }
    const QString path = QDir(dir).filePath(Widget03Form::suggestedFileName());
    m_writingDiagnostics = true;
    m_diagBtn->setEnabled(false);
    // The flag and button are reset before checking the result, so both the failure path and the
    // success path re-enable the button. An empty error string means success.
    Widget03Form::writeInBackground(this, path, [this, path](const QString& error) {
        m_writingDiagnostics = false;
        m_diagBtn->setEnabled(true);
        if (!error.isEmpty()) {
            ShowToopTipsForm::ask(this, tr("提示"), tr("诊断包生成失败：%1").arg(error), tr("确定"));
            return;
        }
        // If the archive cannot be attached because it is a duplicate or too large, the temporary
        // file is deleted so it does not stay behind.
        if (!addAttachment(path))
            QFile::remove(path);
    });
}

// The path is turned into a local file URL and opened through ProcessLauncher.
void AddProductForm::showAccount(QString account) {
    ProcessLauncher::instance()->openUrl(QUrl::fromLocalFile(account));
}

// removeAll drops every copy of the path, and the loop removes every row with that path.
// deleteLater defers deletion to the event loop, because this call arrives from inside the item's
// own button handler.
void AddProductForm::removeAccount(QString account) {
    m_files.removeAll(account);
    for (AccountItem* item : findChildren<AccountItem*>()) {
        if (item->path() == account) {
            m_fileLayout->removeWidget(item);
            item->deleteLater();
        }
    }
}

// text is the model name, so the look button is shown only for models that have serial help.
void AddProductForm::onCurrentIndex(QString text) {
    m_lookBtn->setVisible(RepairRequest::serialHelpModels().contains(text));
}

void AddProductForm::oneditTextChanged(QString text) {
    // A serial is copied from a label: blanks around or inside it are noise.
    QString clean = text;
    // For example, "AB 12 34" becomes "AB1234". The setText call fires textChanged again, but then
    // nothing changes, so the recursion stops after one round.
    clean.remove(QLatin1Char(' '));
    if (clean != text)
        m_serial->setText(clean);
}

void AddProductForm::onLookBtn() {
    const DataManager* dm = DataManager::instance();
    // The path is built by plain concatenation, and no separator is inserted between the directory
    // and the file name.
    const QString path = dm->systemDirectory + dm->lookSNFile;
    // The empty check stops the bare directory from being opened as if it were the picture.
    if (dm->lookSNFile.isEmpty() || !QFileInfo::exists(path)) {
        showTip(tr("序列号说明图片未下载，请联网后重新启动软件"));
        return;
    }
    ProcessLauncher::instance()->openUrl(QUrl::fromLocalFile(path));
}

// Each new tip replaces the current one and restarts the full TipMs (3000 ms) countdown, because
// any running timer is killed first.
void AddProductForm::showTip(const QString& text) {
    m_tipLabel->setText(text);
    m_tipLabel->show();
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(TipMs);
}

// Timers from startTimer repeat, so the timer is killed here. A zeroed id marks that no tip is
// pending.
void AddProductForm::handleTimeout() {
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_tipLabel->clear();
    m_tipLabel->hide();
}

// Only this form's tip timer is handled. Other timer ids are not passed on to the base class.
void AddProductForm::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timerId)
        handleTimeout();
}
