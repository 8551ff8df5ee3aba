/*
 * Hosts the device page's five inner pages in one stack and moves between them by index. The three
 * top buttons go through onGoToPage, and the inner pages ask for a page through their signals; all
 * of these end in onSetQDevicesWidget. Before a transfer page is shown, linkFree waits for the
 * shared USB link, and checkReceiver polls the device for its receiver state. onSwitchUI and
 * onInitBtn decide whether the export and import buttons are visible.
 */
#include "ui/QDevicesWidgetForm.h"
#include "ui_QDevicesWidgetForm.h"

#include "data/DataManager.h"
#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "model/InputShowListForm.h"
#include "model/InputStartWidget.h"
#include "model/ModelLink.h"
#include "model/OutPutWidgetForm.h"
#include "model/OutputStartForm.h"
#include "net/WebService.h"
#include "platform/Deadline.h"
#include "ui/GuiLook.h"
#include "ui/ShowToopTipsForm.h"
#include "update/UpdateWidgetForm.h"

#include <QDebug>
#include <QStyle>

QDevicesWidgetForm::QDevicesWidgetForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::QDevicesWidgetForm), m_update(new UpdateWidgetForm(this)),
      m_outputStart(new OutputStartForm(this)), m_inputStart(new InputStartWidget(this)),
      m_outputList(new OutPutWidgetForm(this)), m_inputList(new InputShowListForm(this)) {
    ui->setupUi(this);
    // The pages are added in this order, update first and import list last; stepBack and
    // onSetQDevicesWidget rely on that order.
    ui->stackedWidget->addWidget(m_update);
    ui->stackedWidget->addWidget(m_outputStart);
    ui->stackedWidget->addWidget(m_inputStart);
    ui->stackedWidget->addWidget(m_outputList);
    ui->stackedWidget->addWidget(m_inputList);

    connect(m_update, &UpdateWidgetForm::onSetCurrentIndex01, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    connect(m_update, &UpdateWidgetForm::switchUI, this, &QDevicesWidgetForm::onSwitchUI);
    connect(m_outputStart, &OutputStartForm::nextWidget, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    connect(m_inputStart, &InputStartWidget::nextWidget, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    connect(m_outputList, &OutPutWidgetForm::nextWidget, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    connect(m_inputList, &InputShowListForm::nextWidget, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    // A list page's restart request runs its start page's own button slot, as if that button were
    // pressed.
    connect(m_outputList, &OutPutWidgetForm::restartWidget, m_outputStart, &OutputStartForm::on_pushButton_clicked);
    connect(m_inputList, &InputShowListForm::restartWidget, m_inputStart, &InputStartWidget::on_pushButton_clicked);

    QPushButton* buttons[] = {ui->pushButton01, ui->pushButton02, ui->pushButton03};
    for (int i = 0; i < 3; ++i) {
        // The index travels as the "name" property so onGoToPage can tell from sender() which
        // button was pressed.
        buttons[i]->setProperty("name", i);
        connect(buttons[i], &QPushButton::clicked, this, &QDevicesWidgetForm::onGoToPage);
    }
    resetButtons(0);
}

QDevicesWidgetForm::~QDevicesWidgetForm() { delete ui; }

int QDevicesWidgetForm::currentInnerPage() const { return ui->stackedWidget->currentIndex(); }

void QDevicesWidgetForm::highlight(int index) {
    QPushButton* buttons[] = {ui->pushButton01, ui->pushButton02, ui->pushButton03};
    for (int i = 0; i < 3; ++i) {
        GuiLook::setStyleState(buttons[i], "selected", i == index);
    }
}

void QDevicesWidgetForm::resetButtons(int index) {
    if (index == 0 || index == 100) {
        // For 100, highlight(-1) matches no button, so every highlight is cleared.
        highlight(index == 0 ? 0 : -1);
        ui->stackedWidget->setCurrentIndex(0);
        return;
    }
    // Any other value only switches the page and leaves the highlights as they were.
    ui->stackedWidget->setCurrentIndex(index);
}

void QDevicesWidgetForm::stepBack() {
    const int current = ui->stackedWidget->currentIndex();
    // Only the two list pages step back; on any other page this does nothing.
    if (current == 4)
        ui->stackedWidget->setCurrentIndex(2);
    else if (current == 3)
        ui->stackedWidget->setCurrentIndex(1);
}

void QDevicesWidgetForm::refreshUpdatePage() { m_update->refreshPanels(); }

bool QDevicesWidgetForm::linkFree() {
    if (LinkBusyState::instance()->waitUntilFree(LinkWaitMs))
        return true;
    ShowToopTipsForm::ask(this, tr("提示"), tr("设备正忙，请稍后再试"), tr("确定"));
    return false;
}

void QDevicesWidgetForm::onGoToPage() {
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int index = name.toInt(&ok);
    // A direct call without a sender, or a property that is not an integer from 0 to 2, does
    // nothing.
    if (!name.isValid() || !ok || index < 0 || index > 2)
        return;
    // The button is highlighted before the link check, so it stays highlighted even when the busy
    // tip stops the switch.
    highlight(index);
    // The identity query of an arrival finishes first: one user of the link at a time.
    if (!linkFree())
        return;
    // Command 0x6C is sent and one reply is read before the page changes; getCommand's result is
    // not used here.
    ModelLink::send(0x6C, 0, 1);
    USBManager::getInstance()->getCommand();
    onSetQDevicesWidget(index);
}

void QDevicesWidgetForm::onSetQDevicesWidget(int index) {
    switch (index) {
    // Only case 1 highlights here; page 2 is highlighted only by onGoToPage, not when a signal
    // asks for it.
    case 1:
        highlight(1);
        ui->stackedWidget->setCurrentIndex(1);
        checkReceiver();
        break;
    case 2:
        ui->stackedWidget->setCurrentIndex(2);
        checkReceiver();
        break;
    case 3:
        // List pages reload their contents before they are shown.
        m_outputList->refreshList();
        ui->stackedWidget->setCurrentIndex(3);
        break;
    case 4:
        m_inputList->refreshList();
        ui->stackedWidget->setCurrentIndex(4);
        break;
    default:
        ui->stackedWidget->setCurrentIndex(index);
        break;
    }
}

void QDevicesWidgetForm::checkReceiver() {
    if (!LinkBusyState::instance()->waitUntilFree(LinkWaitMs))
        return; // the link stays with its worker; the transfer pages ask again
    USBManager* usb = USBManager::getInstance();
    // A reply left over from an earlier exchange must not decide.
    usb->replyCmd = 0;
    // The whole check is bounded by ReceiverCheckMs of polling, however many rounds fit in it.
    const Deadline deadline(ReceiverCheckMs);
    while (!deadline.expired()) {
        // A 0x6D reply with bit 0 of replyArg2 set shows the tip; the reply is cleared first so a
        // later check does not see it.
        if (usb->replyCmd == 0x6D && (usb->replyArg2 & 1)) {
            usb->replyCmd = 0;
            qDebug().noquote() << QStringLiteral("请关闭接收机再操作");
            ShowToopTipsForm::ask(this, tr("提示"), tr("请关闭接收机再操作"), tr("确定"));
            return;
        }
        // A 0x6D reply without that bit ends the check with no message.
        if (usb->replyCmd == 0x6D)
            return;
        // Any other reply, or none yet, is dropped; the query is sent again and one reply is read.
        usb->replyCmd = 0;
        ModelLink::send(0x6D);
        usb->getCommand();
    }
    // Reached only when no 0x6D reply came before the deadline; it is only logged, and nothing is
    // shown to the user.
    qDebug().noquote() << QStringLiteral("未接收到遥控器返回数据，等待超时!") << usb->block.cmd;
}

void QDevicesWidgetForm::onInitBtn(QString file, QString expor, QString impor) {
    Q_UNUSED(file);
    // Only the exact string "1" shows a button; an empty or any other value hides it.
    ui->pushButton02->setVisible(expor == QLatin1String("1"));
    ui->pushButton03->setVisible(impor == QLatin1String("1"));
}

void QDevicesWidgetForm::onSwitchUI() {
    DataManager* dm = DataManager::instance();
    QString model = dm->currentDeviceName;
    // The attached device's name comes first; the RF module name is used only when it is not
    // "---".
    if (model.isEmpty() && dm->rfModuleName != QLatin1String("---"))
        model = dm->rfModuleName;
    // Without the server's answer nothing is allowed (not the last model's permissions).
    dm->exportAllowed = false;
    dm->importAllowed = false;
    // Visibility is read from the flags after this query, so only what the query sets in them can
    // show a button.
    WebService::getImportExportUsability(model);
    ui->pushButton02->setVisible(dm->exportAllowed);
    ui->pushButton03->setVisible(dm->importAllowed);
}
