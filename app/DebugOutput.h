#pragma once

#include <QString>
#include <QtGlobal>

// The optional debug-output handler: every message as "[type] text" on the
// debugger output. Secrets from the deployment configuration are masked.
class DebugOutput {
public:
    static QString format(QtMsgType type, const QString& text);
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    // Installs the handler when the program got exactly two extra arguments.
    static bool installIfRequested(int argc);
};
