/*
 * Runs one device or model operation on a worker thread behind a modal frameless progress dialog.
 * The worker's sendProgress drives the bar, and its first sendError, sendCusse or differentType
 * becomes the outcome. conclude acts on that outcome only once the worker has stopped: it sends
 * the end commands for update and device-information runs, ends the dialog and shows any notice.
 * While a worker runs or is unconcluded, closing is refused and the link is held for it.
 */
#include "update/ProgressForm.h"
#include "ui_ProgressForm.h"

#include "data/DataManager.h"
#include "device/GetDeviceInfoThread.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "model/GetOutPutListThread.h"
#include "model/InputStartThread.h"
#include "model/InputThread.h"
#include "model/ModelLink.h"
#include "model/OutputThread.h"
#include "ui/ShowToopTipsForm.h"
#include "update/GeterUpdateMustThread.h"
#include "update/GeterUpdateThread01.h"
#include "update/SendorUpdateThread.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMovie>
#include <QThread>

namespace {
// "a/b/fw.bin" gives "fw.bin"; the update threads join this name to DataManager's fileDirectory.
QString lastSegment(const QString& path) { return path.section(QLatin1Char('/'), -1); }
}

ProgressForm::ProgressForm(QWidget* parent, const QString& title, int type, const QString& text)
    : QDialog(parent), ui(new Ui::ProgressForm), m_type(type) {
    setup(title);
    // The import check fills the file's model names afresh.
    if (type == ImportCheck)
        DataManager::instance()->importFileNames.clear();
    // An unknown type gives a null worker: no signal arrives, and with m_worker null the dialog
    // can be closed.
    QThread* worker = createWorker(type, text);
    if (!worker)
        qWarning() << "ProgressForm: unknown operation type" << type;
    startWorker(worker);
}

ProgressForm::ProgressForm(QWidget* parent, const QString& title, int type, QThread* worker)
    : QDialog(parent), ui(new Ui::ProgressForm), m_type(type) {
    setup(title);
    startWorker(worker);
}

ProgressForm::~ProgressForm() {
    if (m_worker) {
        // Never delete a thread that still runs: its run() must come back first.
        disconnect(m_worker, nullptr, this, nullptr);
        m_worker->wait();
        delete m_worker.data();
    }
    delete ui;
}

void ProgressForm::setup(const QString& title) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title);
    ui->nameLabel->setText(title);
    ui->progressLabel->setText(QStringLiteral("0%"));
    ui->showInfoLabel->setText(tr("请确保范围内有且仅有一个预设型号接收机处于更新状态！"));
    m_movie = new QMovie(QStringLiteral(":/Img/lastPhono.gif"), QByteArray(), this);
    if (m_movie->isValid()) {
        ui->gifLabel->setMovie(m_movie);
        m_movie->start();
    }
}

QThread* ProgressForm::createWorker(int type, const QString& text) {
    DataManager* dm = DataManager::instance();
    switch (type) {
    case TransmitterUpdate:
        // The second transmitter file is passed only when the list holds exactly two entries;
        // otherwise it is an empty name.
        return new SendorUpdateThread(lastSegment(dm->transmitterImageFiles.value(0)),
                                      dm->transmitterImageFiles.size() == 2
                                          ? lastSegment(dm->transmitterImageFiles.value(1))
                                          : QString());
    case ReceiverUpdate:
    case ReceiverForcedUpdate: {
        QStringList row;
        // The receiver row is the first whose column 0 matches the selected name; with no match
        // both texts are empty and numberFromText reads them as 0.
        for (const QStringList& r : dm->receiverIdList)
            if (r.value(0) == dm->selectedReceiverName) {
                row = r;
                break;
            }
        const QString file = lastSegment(dm->receiverImageFiles.value(0));
        if (type == ReceiverUpdate)
            return new GeterUpdateThread01(file, row.value(1), row.value(2), dm->selectedReceiverVersion);
        return new GeterUpdateMustThread(file, row.value(1), row.value(2), dm->selectedReceiverVersion);
    }
    case ModelList:
        return new GetOutPutListThread;
    case ModelExport:
        return new OutputThread(text);
    case ImportCheck:
        return new InputStartThread(text);
    case DeviceInformation:
        return new GetDeviceInfoThread(false);
    case ModelImport:
        return new InputThread;
    default:
        return nullptr;
    }
}

void ProgressForm::startWorker(QThread* worker) {
    m_worker = worker;
    if (!worker)
        return;
    // One user of the link at a time: an identity query started by an
    // arrival ends first, and nothing else exchanges while this one runs.
    LinkBusyState::instance()->waitUntilFree(LinkWaitMs);
    LinkBusyState::instance()->hold(worker);
    // Old-style connections: the workers declare their text signals with
    // either QString or const QString&, which normalise alike.
    connect(worker, SIGNAL(sendProgress(int)), this, SLOT(progressValue(int)));
    connect(worker, SIGNAL(sendError(QString)), this, SLOT(getError(QString)));
    connect(worker, SIGNAL(sendCusse(QString)), this, SLOT(getCusse(QString)));
    // Only workers that declare differentType are connected to it, since a SIGNAL string naming a
    // missing signal fails at run time with a warning.
    if (worker->metaObject()->indexOfSignal("differentType(QString)") >= 0)
        connect(worker, SIGNAL(differentType(QString)), this, SLOT(onDealDifferentType(QString)));
    connect(worker, &QThread::finished, this, &ProgressForm::onWorkerFinished);
    worker->start();
}

bool ProgressForm::isWorkerRunning() const { return m_worker && !m_worker->isFinished(); }

QString ProgressForm::defaultErrorText(int type) {
    switch (type) {
    case TransmitterUpdate:
        return tr("固件更新失败，请重新连接设备后再试！");
    case ReceiverUpdate:
    case ReceiverForcedUpdate:
        return tr("接收机更新失败，请检查接收机后再试！");
    case ModelList:
        return tr("读取模型列表失败，请重新连接设备后再试！");
    case ModelExport:
        return tr("模型导出失败！");
    case ImportCheck:
        return tr("打开模型文件失败！");
    case DeviceInformation:
        return tr("获取设备信息失败，请重新连接设备后再试！");
    case ModelImport:
        return tr("模型导入失败！");
    default:
        return tr("操作失败！");
    }
}

void ProgressForm::progressValue(int valuse) {
    ui->progressLabel->setText(QStringLiteral("%1%").arg(valuse));
    // The label shows the value as sent while the bar is clamped: 130 shows "130%" with a full
    // bar, -5 shows "-5%" with an empty one.
    ui->progressBar->setValue(qBound(0, valuse, 100));
}

void ProgressForm::getError(QString str) { record(Outcome::Error, str); }

void ProgressForm::getCusse(QString str) { record(Outcome::Success, str); }

void ProgressForm::onDealDifferentType(QString str) { record(Outcome::Question, str); }

void ProgressForm::record(Outcome outcome, const QString& text) {
    if (m_outcome != Outcome::None)
        return; // only the first final signal counts
    m_outcome = outcome;
    m_text = text;
    // The worker's signals arrive before its finished(); the dialog ends once
    // run() has returned, so the end commands never meet a running worker.
    if (!isWorkerRunning())
        conclude();
}

void ProgressForm::onWorkerFinished() {
    if (m_worker) {
        // Cleared here so isWorkerRunning, reject and the destructor no longer see a worker;
        // deleteLater defers the deletion to the event loop.
        m_worker->deleteLater();
        m_worker = nullptr;
    }
    // When no final signal came, conclude treats the run as an error with the type's default text.
    conclude();
}

void ProgressForm::sendEndCommands() {
    // Model list, export, import and import check send nothing here; the other types get the 0x72
    // exit, and the transmitter update and device query also get 0x6C.
    if (m_type != TransmitterUpdate && m_type != ReceiverUpdate && m_type != ReceiverForcedUpdate &&
        m_type != DeviceInformation)
        return;
    USBManager* usb = USBManager::getInstance();
    ModelLink::send(0x72, 1, 2);
    usb->getCommand();
    if (m_type == TransmitterUpdate || m_type == DeviceInformation) {
        ModelLink::send(0x6C, 0, 1);
        usb->getCommand();
    }
}

void ProgressForm::showNotice(const QString& text) {
    ShowToopTipsForm::ask(parentWidget(), tr("提示"), text, tr("确定"));
}

void ProgressForm::conclude() {
    // Both record and onWorkerFinished can reach here; the flag makes the second call do nothing.
    if (m_concluded)
        return;
    m_concluded = true;
    if (m_movie)
        m_movie->stop();
    const Outcome outcome = m_outcome == Outcome::None ? Outcome::Error : m_outcome;
    switch (outcome) {
    case Outcome::Success:
        // The end commands go out before the dialog closes and before any notice is shown.
        sendEndCommands();
        accept();
        // A device-information success closes without a notice; other successes show the worker's
        // text when it is not empty.
        if (!m_text.isEmpty() && m_type != DeviceInformation)
            showNotice(m_text);
        break;
    case Outcome::Error:
    case Outcome::None:
        sendEndCommands();
        done(Rejected);
        qDebug() << "ProgressForm error : " << m_type << m_text;
        showNotice(m_text.isEmpty() ? defaultErrorText(m_type) : m_text);
        break;
    case Outcome::Question:
        // Only a file of another supported kind may go on to the import.
        if (DataManager::instance()->importOtherKindSupported) {
            bool closed = false;
            const int answer = ShowToopTipsForm::ask(parentWidget(), tr("提示"), m_text, tr("是"), tr("否"), &closed);
            // Accepted only for the first button: a dismissal also returns Accepted but sets
            // closed, and the second button rejects.
            done(answer == Accepted && !closed ? Accepted : Rejected);
        } else {
            done(Rejected);
            showNotice(m_text);
        }
        break;
    }
}

void ProgressForm::reject() {
    // Escape is ignored while a worker runs or has not yet been concluded; after conclude the
    // dialog has already ended through done or accept.
    if (isWorkerRunning() || (m_worker && !m_concluded))
        return;
    QDialog::reject();
}

void ProgressForm::closeEvent(QCloseEvent* event) {
    // Same guard as reject, applied to the window's close.
    if (isWorkerRunning() || (m_worker && !m_concluded)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProgressForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void ProgressForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void ProgressForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QDialog::mouseReleaseEvent(event);
}
