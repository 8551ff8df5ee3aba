/*
 * Runs a modal frameless dialog that waits for a transmitter named in the product-ID list and lets
 * the model-data window be opened while one is held. Two timers take turns: the search timer polls
 * the DeviceHotPlug helper until onArrived stops it and starts the presence timer, and onRemoved
 * switches back through showSearching. Both polls are skipped while LinkBusyState reports the link
 * busy. A refusal reason from the helper replaces the plain status text until the refused device
 * is gone. done stops both timers and, when the link is free, closes the device and builds a new
 * helper.
 */
#include "ui/OnLineForm.h"
#include "ui_OnLineForm.h"

#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "device/DeviceHotPlug.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "ui/OffineForm.h"
#include "ui/PictureButton.h"
#include "ui/ProcessLauncher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

OnLineForm::OnLineForm(QWidget* parent, const QString& listPath) : QDialog(parent), ui(new Ui::OnLineForm) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    ui->photo->setPixmap(QPixmap(QStringLiteral(":/Img/appIcon.png")));
    connect(ui->mangeBtn, &QPushButton::clicked, this, &OnLineForm::onMangeBtnFun);
    // Its title row lies on the light card: grey symbols.
    ui->minBtn->setTitleLook(PictureButton::TitleLook::MinimiseOnLight);
    ui->closeBtn->setTitleLook(PictureButton::TitleLook::CloseOnLight);
    connect(ui->minBtn, &QPushButton::clicked, this, &OnLineForm::onMiniBtnFunction);
    connect(ui->closeBtn, &QPushButton::clicked, this, &OnLineForm::onCanselBtnFunction);

    // The list must be read before makeHotPlug, which hands the models in m_rows to the helper.
    readList(listPath.isEmpty() ? installedListPath() : listPath);
    makeHotPlug();

    m_searchTimer.setInterval(SearchIntervalMs);
    m_deviceTimer.setInterval(PresenceIntervalMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &OnLineForm::handleTimeoutDevice);
    connect(&m_deviceTimer, &QTimer::timeout, this, &OnLineForm::deviceTimeout);
    retranslate();
    showSearching();
}

OnLineForm::~OnLineForm() { delete ui; }

void OnLineForm::makeHotPlug() {
    // done calls this again after deleting the old helper, so every setting and connection the
    // helper needs is made here.
    m_hotPlug = new DeviceHotPlug(this);
    m_hotPlug->setKnownModels(DeviceHotPlug::knownModelsFrom(m_rows));
    m_hotPlug->setQueryOnArrival(false);
    m_hotPlug->setPresenceByPoll(true);
    connect(m_hotPlug, &DeviceHotPlug::deviceArrived, this, &OnLineForm::onArrived);
    connect(m_hotPlug, &DeviceHotPlug::deviceRemoved, this, &OnLineForm::onRemoved);
    connect(m_hotPlug, &DeviceHotPlug::openRefused, this, &OnLineForm::onRefused);
}

QStringList OnLineForm::listCandidates() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString name = QLatin1String(ListFileName);
    return {dir + QStringLiteral("/System/language/") + name, dir + QLatin1Char('/') + name,
            QDir::cleanPath(dir + QStringLiteral("/../share/korvex-assistant/") + name)};
}

QString OnLineForm::installedListPath() {
    // Tried in listCandidates' order; the first existing file is used even if it then cannot be
    // parsed.
    for (const QString& path : listCandidates())
        if (QFileInfo(path).isFile())
            return path;
    return QString();
}

void OnLineForm::readList(const QString& path) {
    // Cleared first, so a missing or unreadable list leaves no rows and the helper knows no
    // models.
    m_rows.clear();
    if (path.isEmpty() || !ProductIdLists::readList(path, ProductIdLists::TransmitterFields, &m_rows))
        qDebug().noquote() << "product-ID list not readable:" << (path.isEmpty() ? listCandidates().join(QLatin1String(", ")) : path);
    qDebug().noquote() << "读取到的设备列表信息:";
    const char* labels[] = {"  名称:", "  VID:", "  PID:", "  固件版本:", "  模型导出:", "  模型导入:", "  hollcat:", "  设备类型:"};
    const QList<QStringList> known = DeviceHotPlug::knownModelsFrom(m_rows);
    for (int i = 0; i < known.size(); ++i) {
        QDebug line = qDebug().noquote();
        line << "设备" << i + 1;
        for (int f = 0; f < DeviceHotPlug::FieldCount; ++f)
            line << labels[f] << known.at(i).value(f);
        qDebug().noquote() << "------------------------";
    }
}

void OnLineForm::showEvent(QShowEvent* event) {
    // QTimer::start on a running timer restarts it, so this check keeps a running search from
    // being pushed back. While a device is held, the presence timer is in charge instead.
    if (!isHoldingDevice() && !m_searchTimer.isActive())
        m_searchTimer.start();
    QDialog::showEvent(event);
}

void OnLineForm::setEnglish(bool english) {
    m_english = english;
    retranslate();
}

void OnLineForm::retranslate() {
    // The English texts come with the translation the login dialog installs.
    ui->mangeBtn->setText(tr("模型数据管理"));
    ui->lineBtn->setText(tr("在线模式"));
    // While a device is held the status label stays as onArrived left it, empty.
    if (!isHoldingDevice())
        ui->statusLabel->setText(m_refusal.isEmpty() ? tr("未检测到联机设备") : m_refusal);
}

bool OnLineForm::isHoldingDevice() const { return m_hotPlug && m_hotPlug->deviceAttached(); }

void OnLineForm::showSearching() {
    m_deviceTimer.stop();
    ui->picture->clear();
    ui->statusLabel->setText(tr("未检测到联机设备"));
    ui->mangeBtn->setEnabled(false);
    m_searchTimer.start();
}

void OnLineForm::handleTimeoutDevice() {
    // A worker on the link is left alone until it has ended.
    if (isHoldingDevice() || LinkBusyState::instance()->isBusy())
        return;
    m_hotPlug->handleTimeoutDevice();
    // The refused transmitter has been pulled: back to the plain search text.
    if (!m_refusal.isEmpty() && !isHoldingDevice() && !m_hotPlug->refusalReported()) {
        m_refusal.clear();
        ui->statusLabel->setText(tr("未检测到联机设备"));
    }
}

void OnLineForm::onRefused(const QString& reason) {
    // Without this the window would keep saying nothing is there.
    m_refusal = reason;
    ui->statusLabel->setText(reason);
}

void OnLineForm::deviceTimeout() {
    // Polls only while a device is held and the link is free; otherwise the tick passes without a
    // poll.
    if (!isHoldingDevice() || LinkBusyState::instance()->isBusy())
        return;
    // Enumerates the held model; its absence ends in onRemoved.
    m_hotPlug->handleTimeoutDevice();
}

void OnLineForm::onArrived(const QStringList& model) {
    m_vid = m_hotPlug->deviceVid();
    m_pid = m_hotPlug->devicePid();
    m_refusal.clear();
    ui->statusLabel->clear();
    // For example, a model named X with systemDirectory /data gives /data/X.png; a missing or
    // unreadable file leaves the picture empty.
    const QString picture = DataManager::instance()->systemDirectory + QLatin1Char('/') +
                            model.value(DeviceHotPlug::Name) + QStringLiteral(".png");
    const QPixmap pixmap(picture);
    if (pixmap.isNull())
        ui->picture->clear();
    else
        ui->picture->setPixmap(pixmap);
    // From here the presence timer replaces the search, and the manage button is usable only while
    // a device is held.
    m_searchTimer.stop();
    m_deviceTimer.start();
    ui->mangeBtn->setEnabled(true);
}

void OnLineForm::onRemoved() {
    qDebug() << "the deviceTimeout nullptr";
    qDebug().noquote() << "close USB:" << m_vid << m_pid;
    showSearching();
    // The pages of the model-data window have nothing left to talk to.
    if (m_offline && m_offline->isVisible())
        m_offline->reject();
}

void OnLineForm::onMangeBtnFun() {
    // Needs an open USB device. A form still alive in m_offline means one is already shown, so a
    // second click does nothing.
    if (!USBManager::getInstance()->isOpen || m_offline)
        return;
    auto* offline = new OffineForm(this);
    m_offline = offline;
    // exec blocks until the form is accepted or rejected, including by onRemoved; deleting it
    // afterwards nulls the QPointer, so the next click can open a new one.
    offline->exec();
    delete offline;
}

void OnLineForm::onMiniBtnFunction() { showMinimized(); }

void OnLineForm::onCanselBtnFunction() {
    // done runs first, so the timers stop and the device is released before the process is asked
    // to quit.
    done(Rejected);
    ProcessLauncher::instance()->quit(0);
}

void OnLineForm::on_lineBtn_clicked() { accept(); }

void OnLineForm::done(int result) {
    m_searchTimer.stop();
    m_deviceTimer.stop();
    // Back at the login the link is given up; shown again, the window searches afresh.
    if (isHoldingDevice() && !LinkBusyState::instance()->isBusy()) {
        // With the link busy the whole block is skipped and the device stays open.
        USBManager::getInstance()->closeDevice();
        // The helper is replaced by a new one with the same settings and connections.
        delete m_hotPlug;
        makeHotPlug();
        ui->picture->clear();
        ui->statusLabel->setText(tr("未检测到联机设备"));
        ui->mangeBtn->setEnabled(false);
    }
    QDialog::done(result);
}

void OnLineForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void OnLineForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void OnLineForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QDialog::mouseReleaseEvent(event);
}
