/*
 * Builds the home page from the promotion catalogue in DataManager and keeps the device button in
 * step with a DeviceHotPlug core. A 500 ms timer drives the slide show through handleTimeout and
 * the arrow slots, which all end in showSlide; paintEvent draws the cached, page-sized slide as
 * the background. Hot-plug signals switch the device button between showDevice and showNoDevice
 * and set deviceAttached, which the bottom and device buttons consult before asking for the device
 * page. Detection starts once, either after the first paint or on the first event-loop turn when
 * the page is hidden.
 */
#include "ui/QHomeWidgetForm.h"
#include "ui_QHomeWidgetForm.h"

#include "data/DataManager.h"
#include "platform/DeviceRemovalMonitor.h"
#include "ui/GuiLook.h"
#include "ui/PictureButton.h"
#include "ui/ProcessLauncher.h"
#include "ui/ShowToopTipsForm.h"
#include "ui/TransmitterOutline.h"

#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

// Static, so every QHomeWidgetForm shares and advances one count.
int QHomeWidgetForm::slideCounter = 0;

namespace {
// The outline, faded for "no device": compiled in as bare pixels (drawn
// by the artwork build with the same code), drawn here only without them.
QPixmap transmitterOutline(bool present) {
    // Stays null for a present device, so the size check below always draws that outline.
    QImage image;
    if (!present)
        image = GuiLook::barePixels(QStringLiteral(":/Img/deviceAbsent.argb32"), TransmitterOutline::Width,
                                    QImage::Format_ARGB32_Premultiplied);
    // This also catches a missing or wrongly sized resource, whose image is null or of another
    // size; the outline is then drawn in code.
    if (image.size() != QSize(TransmitterOutline::Width, TransmitterOutline::Height))
        image = TransmitterOutline::draw(present);
    return QPixmap::fromImage(image);
}

// The model's picture from the data tree, fitted into 300 x 150.
QPixmap modelPicture(const QString& name) {
    // The name is appended to systemDirectory directly, without a separator being added.
    const QString file = DataManager::instance()->systemDirectory + name + QStringLiteral(".png");
    QPixmap pm(file);
    // A model without its picture file shows the present-device outline instead.
    if (pm.isNull())
        return transmitterOutline(true);
    return pm.scaled(QHomeWidgetForm::DevicePictureWidth, QHomeWidgetForm::DevicePictureHeight,
                     Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// *ok is false for a null sender, a missing property or a non-integer value; callers must check
// it, not the returned number, since toInt gives 0 on failure.
int nameProperty(QObject* sender, bool* ok) {
    *ok = false;
    if (!sender)
        return -1;
    const QVariant name = sender->property("name");
    if (!name.isValid())
        return -1;
    return name.toInt(ok);
}
} // namespace

QHomeWidgetForm::QHomeWidgetForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::QHomeWidgetForm),
      m_hotPlug(new DeviceHotPlug(this)) {
    ui->setupUi(this);
    // Lets the style sheet paint the background of this plain QWidget.
    setAttribute(Qt::WA_StyledBackground, true);

    QPushButton* functions[] = {ui->functionBtn0, ui->functionBtn1, ui->functionBtn2, ui->functionBtn3};
    for (int i = 0; i < 4; ++i) {
        // Each bottom button carries its index as the "name" property, which onBtnBottomFunction
        // reads back.
        functions[i]->setProperty("name", i);
        connect(functions[i], &QPushButton::clicked, this, &QHomeWidgetForm::onBtnBottomFunction);
    }
    connect(ui->deviceBtn, &QToolButton::clicked, this, &QHomeWidgetForm::onDealHomeBtn);
    ui->turnLeftBtn->setPictures(QStringLiteral(":/Img/turnLeft.argb32"), QStringLiteral(":/Img/turnLeftMouse.argb32"),
                                 PictureButton::ArrowPictureWidth);
    ui->turnRightBtn->setPictures(QStringLiteral(":/Img/turnRight.argb32"),
                                  QStringLiteral(":/Img/turnRightMouse.argb32"), PictureButton::ArrowPictureWidth);
    connect(ui->turnLeftBtn, &QPushButton::clicked, this, &QHomeWidgetForm::onTurnLeftBtn);
    connect(ui->httpBtn, &QPushButton::clicked, this, &QHomeWidgetForm::onTurnHttpBtn);
    connect(ui->turnRightBtn, &QPushButton::clicked, this, &QHomeWidgetForm::onTurnRightBtn);
    ui->slideWidget->setAttribute(Qt::WA_Hover, true);
    // WA_Hover makes the slide area send the hover events that eventFilter uses to pause and
    // resume the show.
    ui->slideWidget->installEventFilter(this);

    ui->informationLabel->setText(DataManager::instance()->mainInformation);
    buildLinkButtons();
    // The device button starts with the no-device look until the hot-plug core reports an arrival.
    showNoDevice();
    // The first picture at once; the timer steps on from there.
    if (!DataManager::instance()->mainPictures.isEmpty())
        showSlide();

    connect(m_hotPlug, &DeviceHotPlug::deviceArrived, this, &QHomeWidgetForm::showDevice);
    connect(m_hotPlug, &DeviceHotPlug::deviceRemoved, this, &QHomeWidgetForm::onDeviceRemoved);
    connect(m_hotPlug, &DeviceHotPlug::openRefused, this, &QHomeWidgetForm::showTip);

    m_slideTimer.setInterval(SlideIntervalMs);
    connect(&m_slideTimer, &QTimer::timeout, this, &QHomeWidgetForm::handleTimeout);
    m_slideTimer.start();
    // A page on screen looks for the transmitter once it has been drawn (see
    // paintEvent); one not shown when the event loop first turns, at once.
    QTimer::singleShot(0, this, [this] {
        // A visible page starts detection from paintEvent instead; startDetection runs only once
        // either way.
        if (!isVisible())
            startDetection();
    });
}

void QHomeWidgetForm::startDetection() {
    // Both the paint path and the start-up timer call this, and only the first call proceeds.
    if (m_detectionStarted)
        return;
    m_detectionStarted = true;
#ifdef _WIN32
    m_hotPlug->start(winId()); // device messages come to this window
#else
    m_hotPlug->start();
#endif
    // The first look at once, not a poll interval later.
    m_hotPlug->handleTimeoutDevice();
}

QHomeWidgetForm::~QHomeWidgetForm() { delete ui; }

ShowToopTipsForm* QHomeWidgetForm::tip() {
    // Built when first needed: most starts never show it.
    if (!m_tip)
        m_tip = new ShowToopTipsForm(this);
    return m_tip;
}

void QHomeWidgetForm::buildLinkButtons() {
    const DataManager* dm = DataManager::instance();
    // One builder serves both lists: each button gets its list index as "name", so the slot can
    // find its entry, and the address as its tooltip.
    const auto add = [this](QLayout* layout, const QList<LinkEntry>& entries, void (QHomeWidgetForm::*slot)()) {
        for (int i = 0; i < entries.size(); ++i) {
            auto* button = new QPushButton(entries.at(i).name, ui->newsCard);
            button->setObjectName(QStringLiteral("linkBtn"));
            button->setCursor(Qt::PointingHandCursor);
            button->setFlat(true);
            button->setProperty("name", i);
            button->setToolTip(entries.at(i).http);
            connect(button, &QPushButton::clicked, this, slot);
            layout->addWidget(button);
        }
    };
    add(ui->deviceLinksLayout, dm->mainDevices, &QHomeWidgetForm::onSendMessagebox);
    add(ui->videoLinksLayout, dm->mainVideos, &QHomeWidgetForm::onSendVideobox);
    // A heading is hidden when its list is empty.
    ui->deviceLinksLabel->setVisible(!dm->mainDevices.isEmpty());
    ui->videoLinksLabel->setVisible(!dm->mainVideos.isEmpty());
}

bool QHomeWidgetForm::isDeviceConnected() {
    if (deviceAttached)
        return true;
    // The home page is asked for before exec() blocks on the tip.
    emit onSetCurrentIndex(0);
    tip()->setShowText(tr("提示"), tr("未检测到联机设备，请将设备连接电脑再试！"), tr("确定"));
    tip()->exec();
    return false;
}

bool QHomeWidgetForm::openLink(const QString& link) {
    // In StrictMode a malformed address becomes invalid instead of being repaired, so the checks
    // below refuse it.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A catalogue entry is data from the server: only web addresses are
    // handed to the desktop, nothing that would start a program.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Only a non-empty link is logged; an empty entry is refused silently.
        if (!link.trimmed().isEmpty())
            qDebug().noquote() << "link refused:" << link;
        return false;
    }
    return ProcessLauncher::instance()->openUrl(url);
}

void QHomeWidgetForm::onSendMessagebox() {
    bool ok = false;
    const int i = nameProperty(sender(), &ok);
    const QList<LinkEntry>& entries = DataManager::instance()->mainDevices;
    // The index is checked against the current list; an out-of-range index opens nothing.
    if (ok && i >= 0 && i < entries.size())
        openLink(entries.at(i).http);
}

void QHomeWidgetForm::onSendVideobox() {
    bool ok = false;
    const int i = nameProperty(sender(), &ok);
    const QList<LinkEntry>& entries = DataManager::instance()->mainVideos;
    // Same check as for the device links, against the video list.
    if (ok && i >= 0 && i < entries.size())
        openLink(entries.at(i).http);
}

void QHomeWidgetForm::onBtnBottomFunction() {
    bool ok = false;
    const int index = nameProperty(sender(), &ok);
    if (!ok)
        return;
    // The device page is reached only with a transmitter, as from the main window.
    if (index == 1 && !isDeviceConnected())
        return;
    emit onSetCurrentIndex(index);
}

void QHomeWidgetForm::onTurnLeftBtn() {
    const int n = DataManager::instance()->mainPictures.size();
    if (n == 0)
        return; // no promotion catalogue: nothing to show
    // Example with 3 pictures: from 0 the index becomes -1 and wraps to 2. An index already beyond
    // a shorter list also lands on the last picture.
    --m_slideIndex;
    if (m_slideIndex < 0 || m_slideIndex >= n)
        m_slideIndex = n - 1;
    showSlide();
}

void QHomeWidgetForm::onTurnRightBtn() {
    const int n = DataManager::instance()->mainPictures.size();
    if (n == 0)
        return;
    // From n - 1 the index wraps to 0; a negative index also restarts at 0.
    ++m_slideIndex;
    if (m_slideIndex >= n || m_slideIndex < 0)
        m_slideIndex = 0;
    showSlide();
}

void QHomeWidgetForm::onTurnHttpBtn() {
    const QList<PictureEntry>& pictures = DataManager::instance()->mainPictures;
    // An empty catalogue or an index outside it opens nothing.
    if (m_slideIndex >= 0 && m_slideIndex < pictures.size())
        openLink(pictures.at(m_slideIndex).http);
}

void QHomeWidgetForm::showSlide() {
    // at() is not checked here: callers keep m_slideIndex inside a non-empty list before calling.
    const PictureEntry& entry = DataManager::instance()->mainPictures.at(m_slideIndex);
    // The picture carries its own title; the caption is the tip.
    ui->httpBtn->setToolTip(entry.name);
    // An entry without a file changes only the tooltip and keeps the current background.
    if (entry.file.isEmpty())
        return;
    const QString path = DataManager::instance()->systemDirectory + entry.file;
    // Loaded pictures are cached by full path, so stepping through the show again does not reread
    // the file; a failed load is not cached and is tried again next time.
    QPixmap pm = m_slideCache.value(path);
    if (pm.isNull()) {
        pm = QPixmap(path);
        if (pm.isNull())
            return; // a missing picture leaves the previous background
        m_slideCache.insert(path, pm);
    }
    m_slide = pm;
    m_slideFile = entry.file;
    // Scaled here and in resizeEvent, so paintEvent only copies the pixmap.
    m_slideScaled = m_slide.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void QHomeWidgetForm::handleTimeout() {
    // The very first tick turns left at once and leaves the counter at 1; after that the counter
    // runs from 1 to 7, and the tick that finds 7 turns left and sets it back to 1. Each later
    // change therefore comes every SlideTicks ticks, 7 × 500 ms = 3.5 s. Starting on slide 0, the
    // first tick shows the last picture.
    if (slideCounter == 0)
        onTurnLeftBtn();
    if (slideCounter++ == SlideTicks) {
        onTurnLeftBtn();
        slideCounter = 1;
    }
}

void QHomeWidgetForm::onDealHomeBtn() {
    if (deviceAttached) {
        emit onSetCurrentIndex(1);
        return;
    }
    tip()->setShowText(tr("提示"), tr("未检测到联机设备，请将设备连接电脑再试！"), tr("确定"));
    const int result = tip()->exec();
    // m_tip exists here because tip() built it above. Accepting the tip keeps the home page; any
    // other ending, or an accept that isClosed reports as closed, still asks for the device page.
    if (result == QDialog::Accepted && !m_tip->isClosed())
        return;
    emit onSetCurrentIndex(1);
}

void QHomeWidgetForm::handleTimeoutDevice() { m_hotPlug->handleTimeoutDevice(); }

void QHomeWidgetForm::showDevice(const QStringList& model) {
    deviceAttached = true;
    // model.value() gives an empty string for a missing field, so a short list still emits, with
    // empty values.
    emit onInitDeviceBtn(model.value(DeviceHotPlug::FirmwareField), model.value(DeviceHotPlug::ExportFlag),
                         model.value(DeviceHotPlug::ImportFlag));
    // The model name picks the picture file; an unknown model gets the outline.
    ui->deviceBtn->setIcon(QIcon(modelPicture(model.value(DeviceHotPlug::Name))));
    ui->deviceBtn->setText(tr("联机设备设置"));
    ui->deviceBtn->setToolTip(model.value(DeviceHotPlug::Name));
    // The "attached" property switches the button's style sheet look.
    GuiLook::setStyleState(ui->deviceBtn, "attached", true);
}

void QHomeWidgetForm::showNoDevice() {
    ui->deviceBtn->setIcon(QIcon(transmitterOutline(false)));
    ui->deviceBtn->setText(tr("未检测到设备"));
    ui->deviceBtn->setToolTip(QString());
    // Polished again only when shown already and the state changed.
    GuiLook::setStyleState(ui->deviceBtn, "attached", false);
}

void QHomeWidgetForm::onDeviceRemoved(DeviceHotPlug::RemovalNotice notice) {
    // The flag is cleared before any tip, so the modal tip's event loop already sees no device.
    deviceAttached = false;
    showNoDevice();
    switch (notice) {
    case DeviceHotPlug::RemovalNotice::UpdateMayFail:
        showTip(tr("USB断开，更新可能失败"));
        break;
    case DeviceHotPlug::RemovalNotice::CableDisconnected:
        showTip(tr("USB线已断开，请检查连接"));
        break;
    case DeviceHotPlug::RemovalNotice::None:
        break; // the transmitter restarts by itself at the end of its update
    }
}

void QHomeWidgetForm::showTip(const QString& text) {
    ShowToopTipsForm::ask(this, tr("提示"), text, tr("确定"));
}

bool QHomeWidgetForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->slideWidget) {
        // Leaving the slide area restarts the timer with a full interval; any movement over it
        // stops the show until the mouse leaves.
        if (event->type() == QEvent::HoverLeave)
            m_slideTimer.start(SlideIntervalMs);
        else if (event->type() == QEvent::HoverMove)
            m_slideTimer.stop(); // the slide show pauses under the mouse
    }
    return QWidget::eventFilter(watched, event);
}

void QHomeWidgetForm::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Device detection begins once the page has been drawn: the window
    // comes up first, then the transmitter is looked for.
    if (!m_detectionStarted)
        QTimer::singleShot(0, this, &QHomeWidgetForm::startDetection);
    // No background is painted until a slide has loaded.
    if (m_slideScaled.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_slideScaled);
}

void QHomeWidgetForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The unscaled slide is kept so each resize scales from the original, not from an earlier
    // scaled copy.
    if (!m_slide.isNull())
        m_slideScaled = m_slide.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void QHomeWidgetForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void QHomeWidgetForm::retranslate() {
    ui->retranslateUi(this);
    // The device button's text depends on deviceAttached, so it is set again after the form's own
    // texts.
    if (deviceAttached)
        ui->deviceBtn->setText(tr("联机设备设置"));
    else
        ui->deviceBtn->setText(tr("未检测到设备"));
}

#ifdef _WIN32
bool QHomeWidgetForm::nativeEvent(const QByteArray& eventType, void* message, long* result) {
    // Windows device messages go to the removal monitor first and are still passed on to QWidget.
    m_hotPlug->removalMonitor()->handleNativeEvent(message);
    return QWidget::nativeEvent(eventType, message, result);
}
#endif
