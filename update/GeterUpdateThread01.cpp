#include "update/GeterUpdateThread01.h"

#include "device/USBManager.h"

#include <QDebug>

GeterUpdateThread01::GeterUpdateThread01(const QString& fileName, const QString& a, const QString& b,
                                         const QString& version, QObject* parent)
    : GeterUpdateThreadBase(fileName, a, b, version, parent) {}

bool GeterUpdateThread01::enterLinkMode() {
    switch (linkModeWindow(true)) {
    case LinkResult::Ready:
        return true;
    case LinkResult::Refused:
        return false;
    case LinkResult::NoReply:
        break;
    }
    failWith(tr("未接收到遥控器返回数据，等待超时!"));
    return false;
}
