#include "update/GeterUpdateMustThread.h"

#include <QDebug>

GeterUpdateMustThread::GeterUpdateMustThread(const QString& fileName, const QString& a, const QString& b,
                                             const QString& version, QObject* parent)
    : GeterUpdateThreadBase(fileName, a, b, version, parent) {}

bool GeterUpdateMustThread::enterLinkMode() {
    for (int window = 0; window < LinkWindows; ++window) {
        emit sendProgress(0);
        switch (linkModeWindow(false)) {
        case LinkResult::Ready:
            return true;
        case LinkResult::Refused:
            return false;
        case LinkResult::NoReply:
            break;
        }
    }
    // Without the transmitter in receiver-access mode nothing would reach the receiver.
    failWith(tr("未接收到遥控器返回数据，等待超时!"));
    return false;
}
