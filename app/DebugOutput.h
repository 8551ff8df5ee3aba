#pragma once

#include <QString>
#include <QtGlobal>

// The program's message handler. Every message goes, as "[type] text" with
// the secrets of the deployment configuration masked, to the day's log file
// (LogFile) and, when requested, to the debugger output; without that request
// Qt's own output keeps the messages it showed before, masked as well.
class DebugOutput {
public:
    static QString format(QtMsgType type, const QString& text);
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    // Installs the handler. Returns whether the debugger output was requested:
    // the program got exactly two extra arguments.
    static bool installIfRequested(int argc);
};
