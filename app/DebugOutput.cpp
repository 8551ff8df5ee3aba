#include "app/DebugOutput.h"

#include "app/DeployConfig.h"
#include "app/LogFile.h"
#include "platform/Platform.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_toDebugger{false};
std::atomic<QtMessageHandler> g_previous{nullptr};
// A message raised while one is being written (a file error reported by Qt)
// is dropped instead of re-entering the log.
thread_local bool t_writing = false;
} // namespace

QString DebugOutput::format(QtMsgType type, const QString& text) {
    return QStringLiteral("[%1] %2").arg(static_cast<int>(type)).arg(DeployConfig::instance().redact(text));
}

void DebugOutput::handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (t_writing)
        return;
    t_writing = true;
    const QString line = format(type, text);
    if (g_toDebugger) {
        Platform::debuggerOutput(line);
    } else if (QtMessageHandler previous = g_previous) {
        previous(type, context, DeployConfig::instance().redact(text));
    } else {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    LogFile::instance().write(line);
    t_writing = false;
}

bool DebugOutput::installIfRequested(int argc) {
    const bool requested = argc == 3;
    // Created before the handler exists, so its own start-up cannot re-enter it.
    DeployConfig::instance();
    g_toDebugger = requested;
    const QtMessageHandler previous = qInstallMessageHandler(&DebugOutput::handler);
    if (previous != &DebugOutput::handler)
        g_previous = previous;
    return requested;
}
