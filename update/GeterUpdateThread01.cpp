/*
 * Enters link mode in a single window, clearing replyCmd before each write.
 */
#include "update/GeterUpdateThread01.h"

bool GeterUpdateThread01::enterLinkMode() {
    return endLinkMode(linkModeWindow(true), tr("未接收到遥控器返回数据，等待超时!"));
}
