#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

class VirtualTransmitter;

// Global options and shared services of one korvex-cli run.
class CliContext {
public:
    QString simulatePath;  // --simulate STATE.json
    QString saveStatePath; // --save-state OUT.json
    QString dataRoot;      // --data-root DIR
    bool json = false;     // --json
    QStringList args;      // the command's own arguments (after the command name)
    VirtualTransmitter* virtualTx = nullptr;

    QTextStream& out();
    QTextStream& err();
    bool isTerminal() const;

    // Takes "--name VALUE" out of args; returns false (and reports) when the value is missing.
    bool takeOption(const QString& name, QString* value, bool* present = nullptr);
    bool takeFlag(const QString& name);
    // Reports an error ("korvex-cli: message") and returns the exit code.
    int fail(const QString& message, int code = ExitFailure);
    // Reports a usage error and returns the usage exit code.
    int usageError(const QString& message) { return fail(message, ExitUsage); }

    // Refuses a path the command reads when it is a device node, FIFO,
    // directory or socket: returns the usage exit code after reporting, or
    // ExitOk (a missing file is left to the command's own message).
    int checkInput(const QString& path);
    // Refuses a path the command writes unless it is a regular file, a link
    // to one, or a new path; same return values.
    int checkOutput(const QString& path);

    // Initialises DataManager's directories under the data root and loads
    // the catalogues that exist there (product-ID lists, device catalogue).
    void prepareData();

    static constexpr int ExitOk = 0;
    static constexpr int ExitFailure = 1;
    static constexpr int ExitUsage = 2;
    static constexpr int ExitNoDevice = 3;
    static constexpr int ExitTimeout = 4;
};
