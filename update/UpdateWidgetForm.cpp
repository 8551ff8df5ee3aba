/*
 * Builds the update page: three titled panels of value labels, a backup switch, a message label
 * and five buttons, each of which starts one modal action. refreshPanels copies the DataManager
 * identity record into the labels, but first closes the release chooser and any download window so
 * that no dialog from an earlier action stays open. A transmitter update runs a link wait, a
 * receiver check, a warning, a release choice, download and file checks, an optional model backup
 * and then the progress dialog. A receiver update runs the choice, the download and then the
 * progress dialog. Once a download has begun, its files are removed on every exit path.
 */
#include "update/UpdateWidgetForm.h"

#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"
#include "device/GetDeviceInfoThread.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "model/ModelBackup.h"
#include "model/ModelLink.h"
#include "net/ShowGifWidget.h"
#include "platform/Deadline.h"
#include "ui/ShowToopTipsForm.h"
#include "update/ProgressForm.h"
#include "update/ReleaseFiles.h"
#include "update/SelectUpdateForm.h"
#include "update/SendorUpdateThread.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Placeholder shown for any empty value. onGeterWidgetBtn also compares the store's RF fields
// against this text.
const QString Dashes = QStringLiteral("---");

// Clears a flag of the store when the action ends, whichever way it ends.
class RunningFlag {
public:
    // Sets the flag on construction and clears it in the destructor, so early returns and
    // exceptions still leave it false. Copying is deleted so that only one object clears the flag.
    explicit RunningFlag(bool* flag) : m_flag(flag) { *m_flag = true; }
    ~RunningFlag() { *m_flag = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool* m_flag;
};
} // namespace

UpdateWidgetForm::UpdateWidgetForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UpdateWidgetForm"));
    m_sendorBtn = new QPushButton(tr("固件更新"), this);
    m_sendorBtn->setObjectName(QStringLiteral("sendorBtn"));
    m_othersBtn = new QPushButton(tr("固件更新"), this);
    m_othersBtn->setObjectName(QStringLiteral("othersBtn"));
    m_geterBtn = new QPushButton(tr("对码/强制更新"), this);
    m_geterBtn->setObjectName(QStringLiteral("geterBtn"));
    m_refreshBtn = new QPushButton(tr("刷新设备"), this);
    m_refreshBtn->setObjectName(QStringLiteral("refreshBtn"));
    m_mustBtn = new QPushButton(tr("强制更新"), this);
    m_mustBtn->setObjectName(QStringLiteral("mustBtn"));
    m_autoBackup = new QCheckBox(tr("更新前自动备份模型"), this);
    m_autoBackup->setObjectName(QStringLiteral("autoBackupCheck"));
    m_infor = new QLabel(this);
    m_infor->setObjectName(QStringLiteral("inforLabel"));
    m_infor->setWordWrap(true);

    // Each row pairs a caption with a key. makePanel registers the row's label under key +
    // "Value", the name that refreshPanels and valueLabel look up.
    m_sendor = makePanel(QStringLiteral("widgetSendor"), tr("发射机"),
                         {{tr("型号："), QStringLiteral("txModel")},
                          {tr("硬件："), QStringLiteral("txHardware")},
                          {tr("UID："), QStringLiteral("txUid")},
                          {tr("固件："), QStringLiteral("txFirmware")},
                          {tr("高频固件："), QStringLiteral("txRfFirmware")},
                          {tr("高频模块："), QStringLiteral("txRfModule")},
                          {tr("高频库："), QStringLiteral("txRfLibrary")},
                          {tr("发射ID："), QStringLiteral("txRadioId")}},
                         m_sendorBtn);
    m_others = makePanel(QStringLiteral("widgetOthers"), tr("高频头"),
                         {{tr("型号："), QStringLiteral("rfModel")},
                          {tr("硬件："), QStringLiteral("rfHardware")},
                          {tr("固件："), QStringLiteral("rfFirmware")},
                          {tr("高频库："), QStringLiteral("rfLibrary")},
                          {tr("发射ID："), QStringLiteral("rfRadioId")}},
                         m_othersBtn);
    m_geter = makePanel(QStringLiteral("widgetGeter"), tr("接收机"),
                        {{tr("型号："), QStringLiteral("rxModel")},
                         {tr("硬件："), QStringLiteral("rxHardware")},
                         {tr("固件："), QStringLiteral("rxFirmware")},
                         {tr("接收ID："), QStringLiteral("rxRadioId")}},
                        m_geterBtn);

    auto* panels = new QHBoxLayout;
    panels->addWidget(m_sendor, 1);
    panels->addWidget(m_others, 1);
    panels->addWidget(m_geter, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_autoBackup);
    bottom->addWidget(m_infor, 1);
    bottom->addWidget(m_refreshBtn);
    bottom->addWidget(m_mustBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels, 1);
    layout->addLayout(bottom);

    // A single chooser serves every update kind; setMode selects what it offers before each exec.
    m_select = new SelectUpdateForm(this);

    connect(m_sendorBtn, &QPushButton::clicked, this, &UpdateWidgetForm::onShowWidgetBtn);
    connect(m_othersBtn, &QPushButton::clicked, this, &UpdateWidgetForm::onShowHighBtn);
    connect(m_geterBtn, &QPushButton::clicked, this, &UpdateWidgetForm::onGeterWidgetBtn);
    connect(m_refreshBtn, &QPushButton::clicked, this, &UpdateWidgetForm::onUpdateBtn);
    connect(m_mustBtn, &QPushButton::clicked, this, &UpdateWidgetForm::onMustWidgetBtn);

    // Any stored value other than "0" shows the switch as on. Each toggle writes "1" or "0" at
    // once, so the choice persists without a separate save.
    m_autoBackup->setChecked(DataManager::instance()->setting(autoBackupKey()) != QLatin1String("0"));
    connect(m_autoBackup, &QCheckBox::toggled, this, [](bool on) {
        DataManager::instance()->setSetting(autoBackupKey(), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    refreshPanels();
}

QGroupBox* UpdateWidgetForm::makePanel(const QString& objectName, const QString& title,
                                       const QList<QPair<QString, QString>>& rows, QPushButton* button) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(objectName);
    auto* form = new QFormLayout;
    for (const auto& row : rows) {
        auto* value = new QLabel(Dashes, box);
        value->setObjectName(row.second + QStringLiteral("Value"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Labels are keyed by object name, so a repeated key would replace the earlier label in
        // m_values.
        m_values.insert(value->objectName(), value);
        form->addRow(row.first, value);
    }
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(form, 1);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

// Returns null for a name that no panel registered.
QLabel* UpdateWidgetForm::valueLabel(const QString& objectName) const { return m_values.value(objectName); }

bool UpdateWidgetForm::autoBackupEnabled() const { return m_autoBackup->isChecked(); }

QString UpdateWidgetForm::information() const { return m_infor->text(); }

void UpdateWidgetForm::setInformation(const QString& text) { m_infor->setText(text); }

void UpdateWidgetForm::notice(const QString& text) { ShowToopTipsForm::ask(dialogParent(), tr("提示"), text, tr("确定")); }

// Dialogs use a visible top-level window named MainWidget when one exists, otherwise this page's
// own window.
QWidget* UpdateWidgetForm::dialogParent() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MainWidget") && w->isVisible())
            return w;
    return window();
}

void UpdateWidgetForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPanels();
}

void UpdateWidgetForm::refreshPanels() {
    // An open chooser is rejected, and the button handler of its running download and of this
    // page's own download window is invoked, so no dialog from an earlier action stays over the
    // refreshed page.
    if (m_select->isVisible())
        m_select->reject();
    if (ShowGifWidget* running = m_select->runningDownload())
        running->on_pushButton_clicked();
    // m_download is a QPointer, so once fetchRelease has deleted the window this test is false.
    if (m_download)
        m_download->on_pushButton_clicked();

    DataManager* dm = DataManager::instance();
    // Device type "3" (after trimming) shows the second panel in place of the first; the receiver
    // panel is always shown.
    const bool rfModuleAttached = dm->currentDeviceType.trimmed() == QLatin1String("3");
    m_sendor->setVisible(!rfModuleAttached);
    m_others->setVisible(rfModuleAttached);
    m_geter->setVisible(true);

    // Empty store fields show as Dashes, and a key with no registered label is skipped.
    auto set = [this](const QString& key, const QString& text) {
        if (QLabel* l = m_values.value(key + QStringLiteral("Value")))
            l->setText(text.isEmpty() ? Dashes : text);
    };
    set(QStringLiteral("txModel"), dm->currentDeviceName);
    set(QStringLiteral("txHardware"), dm->txHardwareVersion);
    set(QStringLiteral("txUid"), dm->txUid);
    set(QStringLiteral("txFirmware"), dm->txFirmwareVersion);
    set(QStringLiteral("txRfFirmware"), dm->rfFirmwareVersion);
    set(QStringLiteral("txRfModule"), dm->rfModuleName);
    set(QStringLiteral("txRfLibrary"), dm->rfLibraryVersion);
    set(QStringLiteral("txRadioId"), dm->txRadioId);
    set(QStringLiteral("rfModel"), dm->currentDeviceName);
    set(QStringLiteral("rfHardware"), dm->rfHardwareVersion);
    set(QStringLiteral("rfFirmware"), dm->rfFirmwareVersion);
    set(QStringLiteral("rfLibrary"), dm->rfLibraryVersion);
    set(QStringLiteral("rfRadioId"), dm->txRadioId);
    // Without a receiver model name, every receiver row shows Dashes, even when other receiver
    // fields are filled.
    const bool receiver = !dm->rxModelName.isEmpty();
    set(QStringLiteral("rxModel"), receiver ? dm->rxModelName : Dashes);
    set(QStringLiteral("rxHardware"), receiver ? dm->rxHardwareVersion : Dashes);
    set(QStringLiteral("rxFirmware"), receiver ? dm->rxFirmwareVersion : Dashes);
    set(QStringLiteral("rxRadioId"), receiver ? dm->rxRadioId : Dashes);

    // The receiver's newest release is the default choice: image, version
    // and texts come from the same catalogue row.
    if (receiver && !dm->rxFirmwareList.isEmpty())
        DeviceCatalogue::selectReceiverRelease(dm, dm->rxModelName,
                                               DeviceCatalogue::releaseDisplayName(dm->rxFirmwareList.first()));
}

bool UpdateWidgetForm::linkFree() {
    // Waits up to LinkWaitMs (10000) for the link to be released. On time-out the user gets a tip
    // and the action stops.
    if (LinkBusyState::instance()->waitUntilFree(LinkWaitMs))
        return true;
    notice(tr("设备正忙，请稍后再试"));
    return false;
}

bool UpdateWidgetForm::receiverIsOff() {
    USBManager* usb = USBManager::getInstance();
    // replyCmd is cleared before asking and after either outcome, so the state reply cannot
    // satisfy a later step that waits on replyCmd.
    usb->replyCmd = 0;
    const ModelLink::StateReply reply = ModelLink::askState(Deadline(ReceiverCheckMs));
    if (reply == ModelLink::StateReply::ReceiverOn) {
        usb->replyCmd = 0;
        qDebug() << "请关闭接收机再操作";
        notice(tr("请关闭接收机再操作"));
        return false;
    }
    // No reply within ReceiverCheckMs is only logged and counts as off, so the update goes on.
    if (reply == ModelLink::StateReply::None)
        qDebug() << "未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
    usb->replyCmd = 0;
    return true;
}

bool UpdateWidgetForm::fetchRelease(const QStringList& urls, const QList<qint64>& limits) {
    DataManager* dm = DataManager::instance();
    const QString directory = dm->fileDirectory;
    // Copies left from an earlier run are never taken for this one.
    ReleaseFiles::removeLocal(directory, urls);
    // m_download lets refreshPanels reach the window while exec runs. The delete after exec leaves
    // the QPointer null.
    auto* window = new ShowGifWidget(dialogParent());
    m_download = window;
    window->setTitle(tr("下载更新文件中"));
    window->setDownloadUrls(urls);
    const bool accepted = window->exec() == QDialog::Accepted;
    delete window;
    if (!accepted) {
        ReleaseFiles::removeLocal(directory, urls);
        setInformation(tr("下载未完成，未开始更新"));
        return false;
    }
    // A single refused file removes the whole set and is named both in the message label and in a
    // tip.
    const QString bad = ReleaseFiles::firstBadFile(directory, urls, limits);
    if (!bad.isEmpty()) {
        ReleaseFiles::removeLocal(directory, urls);
        qDebug() << "release file refused" << bad;
        const QString text = tr("固件文件“%1”缺失、为空或超出大小限制，未开始更新。").arg(bad);
        setInformation(text);
        notice(text);
        return false;
    }
    return true;
}

bool UpdateWidgetForm::runBackup() {
    auto* backup = new ModelBackup;
    backup->setErrorFormat(tr("自动备份模型失败，未开始更新：%1\n如需继续，可取消勾选“更新前自动备份模型”。"));
    ProgressForm form(dialogParent(), tr("备份模型中..."), ProgressForm::ModelExport, backup);
    // Only an accepted progress dialog counts as a backup; any other end stops the update before
    // it starts.
    const bool ok = form.exec() == QDialog::Accepted;
    if (ok)
        setInformation(tr("模型已备份到：%1").arg(ModelBackup::backupDirectory()));
    return ok;
}

void UpdateWidgetForm::runTransmitterUpdate(const QString& title, bool withAutoBackup) {
    DataManager* dm = DataManager::instance();
    setInformation(QString());
    if (!linkFree() || !receiverIsOff())
        return;

    // closed separates a dismissed tip from a button choice. The first button's text is empty when
    // exportAllowed is false.
    bool closed = false;
    const int answer = ShowToopTipsForm::ask(dialogParent(), tr("提示"),
                                             tr("升级固件会重写模型数据，请先备份模型数据再操作!"),
                                             dm->exportAllowed ? tr("去备份") : QString(), tr("去更新"), &closed);
    if (closed)
        return; // dismissed: no choice made
    // Choosing the first button emits onSetCurrentIndex01(1) and leaves without updating.
    if (answer == QDialog::Accepted) {
        emit onSetCurrentIndex01(1);
        return;
    }

    m_select->setMode(SelectUpdateForm::TransmitterRelease);
    if (m_select->exec() != QDialog::Accepted)
        return;
    const QStringList urls = dm->transmitterImageFiles;
    // The two limits are the buffer sizes that SendorUpdateThread itself enforces.
    if (!fetchRelease(urls, {SendorUpdateThread::InternalBufferSize, SendorUpdateThread::ExternalBufferSize}))
        return;
    // The backup runs only for the transmitter button and only while the switch is on. A failed
    // backup removes the downloaded files before returning.
    if (withAutoBackup && m_autoBackup->isChecked() && !runBackup()) {
        ReleaseFiles::removeLocal(dm->fileDirectory, urls);
        return;
    }

    // transmitterUpdateRunning stays true for exactly the life of the progress dialog below.
    RunningFlag running(&dm->transmitterUpdateRunning);
    ProgressForm form(dialogParent(), title, ProgressForm::TransmitterUpdate, QString());
    form.exec();
    // The worker consumed the files; whatever is left must not be taken later.
    ReleaseFiles::removeLocal(dm->fileDirectory, urls);
}

void UpdateWidgetForm::onShowWidgetBtn() { runTransmitterUpdate(tr("发射机更新中..."), true); }

// Same flow as the transmitter button, but without the automatic backup.
void UpdateWidgetForm::onShowHighBtn() { runTransmitterUpdate(tr("高频头更新中..."), false); }

bool UpdateWidgetForm::queryIdentity() {
    LinkBusyState* busy = LinkBusyState::instance();
    if (!busy->waitUntilFree(LinkWaitMs))
        return false;
    // The query deletes itself once finished, and busy->hold marks the link as held by it.
    auto* query = new GetDeviceInfoThread(true);
    connect(query, &QThread::finished, query, &QObject::deleteLater);
    busy->hold(query);
    QEventLoop loop;
    connect(query, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    query->start();
    // The query bounds its own steps; this only keeps a stuck link from
    // holding the page for ever.
    limit.start(QueryWaitMs * 5);
    // User input is excluded so that no other button action can start while the query runs.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // True when the link is free or held by something other than this query. The pointer is only
    // compared here, never dereferenced.
    return !busy->isBusy() || busy->holder() != query;
}

void UpdateWidgetForm::onGeterWidgetBtn() {
    DataManager* dm = DataManager::instance();
    setInformation(QString());
    // The button is disabled for the query and enabled again before any tip. The panels are
    // refreshed whether or not the query ended.
    m_geterBtn->setEnabled(false);
    const bool ended = queryIdentity();
    m_geterBtn->setEnabled(true);
    refreshPanels();
    if (!ended) {
        notice(tr("设备正忙，请稍后再试"));
        return;
    }
    // All three RF fields equal to Dashes in the store is treated as no RF module answering.
    if (dm->rfModuleName == Dashes && dm->rfFirmwareVersion == Dashes && dm->rfLibraryVersion == Dashes) {
        notice(tr("未开启高频头/高频故障，请检查再试!"));
        return;
    }
    // Without a receiver model, a forced update is offered. Only an accepted answer that was not a
    // dismissal starts it.
    if (dm->rxModelName.isEmpty()) {
        bool closed = false;
        const int answer = ShowToopTipsForm::ask(
            dialogParent(), tr("提示"),
            tr("未检测到桥接设备，可执行强制更新!   执行强制更新请确保预设接收机处于强制状态!"), tr("强制更新"),
            tr("稍后再试"), &closed);
        if (answer == QDialog::Accepted && !closed)
            onMustWidgetBtn();
        return;
    }
    runReceiverUpdate(SelectUpdateForm::ReceiverRelease);
}

void UpdateWidgetForm::onMustWidgetBtn() {
    setInformation(QString());
    // Unlike the transmitter path, this path checks only that the link is free and does not ask
    // for the receiver state.
    if (!linkFree())
        return;
    runReceiverUpdate(SelectUpdateForm::ForcedReceiverRelease);
}

// mode selects the chooser's list, the progress title and the ProgressForm kind. Only
// ForcedReceiverRelease counts as forced.
void UpdateWidgetForm::runReceiverUpdate(int mode) {
    DataManager* dm = DataManager::instance();
    m_select->setMode(mode);
    if (m_select->exec() != QDialog::Accepted)
        return;
    const QStringList urls = dm->receiverImageFiles;
    if (!fetchRelease(urls, {ReleaseFiles::ReceiverImageLimit}))
        return;
    {
        // The inner scope clears receiverUpdateRunning when the dialog closes, before the files
        // are removed and the panels refreshed.
        RunningFlag running(&dm->receiverUpdateRunning);
        const bool forced = mode == SelectUpdateForm::ForcedReceiverRelease;
        ProgressForm form(dialogParent(), forced ? tr("接收机强制更新中...") : tr("接收机更新中..."),
                          forced ? ProgressForm::ReceiverForcedUpdate : ProgressForm::ReceiverUpdate, QString());
        form.exec();
    }
    ReleaseFiles::removeLocal(dm->fileDirectory, urls);
    refreshPanels();
}

void UpdateWidgetForm::onUpdateBtn() {
    if (!linkFree())
        return;
    // Only the link wait comes before the information query, and the panels are refreshed
    // afterwards whatever the result.
    ProgressForm form(dialogParent(), tr("获取设备信息中..."), ProgressForm::DeviceInformation, QString());
    form.exec();
    refreshPanels();
}
