#include "update/GeterUpdateMustThread.h"

bool GeterUpdateMustThread::enterLinkMode() {
    LinkResult result = LinkResult::NoReply;
    for (int window = 0; window < LinkWindows && result == LinkResult::NoReply; ++window) {
        emit sendProgress(0);
        result = linkModeWindow(false);
    }
    // Without the transmitter in receiver-access mode nothing would reach the receiver.
    return endLinkMode(result, tr("未接收到遥控器返回数据，等待超时!"));
}
