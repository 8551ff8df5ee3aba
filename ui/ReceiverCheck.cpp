/*
 * Makes sure no powered receiver is linked before a model transfer. It first waits for any worker
 * holding the link, then sends one state query within WindowMs and acts on the reply.
 */
#include "ui/ReceiverCheck.h"

#include "device/LinkBusyState.h"
#include "device/USBManager.h"
#include "model/ModelLink.h"
#include "platform/Deadline.h"
#include "ui/ShowToopTipsForm.h"

#include <QCoreApplication>
#include <QDebug>

bool ReceiverCheck::waitForLink() { return LinkBusyState::instance()->waitUntilFree(BusyWaitMs); }

bool ReceiverCheck::run(QWidget* parent) {
    // The result is not checked, so the state query is sent even when a worker still holds the
    // link after BusyWaitMs.
    waitForLink();
    USBManager* usb = USBManager::getInstance();
    usb->replyCmd = 0;
    switch (ModelLink::askState(Deadline(WindowMs))) {
    case ModelLink::StateReply::ReceiverOn: {
        usb->replyCmd = 0;
        const QString text = QCoreApplication::translate("ReceiverCheck", "请关闭接收机再操作");
        qDebug().noquote() << "请关闭接收机再操作";
        ShowToopTipsForm::ask(parent, QCoreApplication::translate("ReceiverCheck", "提示"), text,
                              QCoreApplication::translate("ReceiverCheck", "确定"));
        return false;
    }
    // A transmitter that stays silent does not block the transfer: run still returns true, and the
    // last command byte is logged.
    case ModelLink::StateReply::None:
        qDebug() << "未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
        return true;
    case ModelLink::StateReply::Answered:
        return true;
    }
    // Reached only for a StateReply value outside the three cases above, which is treated like no
    // receiver.
    return true;
}
