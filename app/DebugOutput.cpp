#include "app/DebugOutput.h"

#include "app/DeployConfig.h"
#include "platform/Platform.h"

QString DebugOutput::format(QtMsgType type, const QString& text) {
    return QStringLiteral("[%1] %2").arg(static_cast<int>(type)).arg(DeployConfig::instance().redact(text));
}

void DebugOutput::handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    Platform::debuggerOutput(format(type, text));
}

bool DebugOutput::installIfRequested(int argc) {
    if (argc != 3)
        return false;
    // Created before the handler exists, so its own start-up cannot re-enter it.
    DeployConfig::instance();
    qInstallMessageHandler(&DebugOutput::handler);
    return true;
}
