/*
 * Runs the command-line program as a child process on a temporary data root, directly or through
 * /bin/sh when argument bytes must pass through unchanged. Each run returns the exit code and the
 * captured stdout and stderr. It also prepares files under that root: the server directory with
 * its File and System folders, and the catalogue test data copied into them.
 */
#include "tests/support/CliRunner.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

CliRunner::Run CliRunner::run(const QStringList& args, int timeoutMs, const QProcessEnvironment& env) const {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(TestSupport::executable(QStringLiteral("korvex-cli")),
            QStringList{QStringLiteral("--data-root"), root()} + args);
    // On timeout the captured output is dropped and the code is -99. The QProcess destructor then
    // kills the child.
    if (!p.waitForFinished(timeoutMs))
        return {-99, {}, {}};
    // A crash gives -98 in place of the exit code, whatever code the process left.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -98, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

CliRunner::Run CliRunner::runBytes(const QList<QByteArray>& args, int timeoutMs,
                                   const QProcessEnvironment& env) const {
    // The shell rebuilds every argument from octal escapes, so that the
    // script itself stays ASCII whatever bytes the arguments hold.
    QByteArray script("exec \"$0\" --data-root \"$1\"");
    for (const QByteArray& a : args) {
        script += " \"$(printf '";
        for (const char c : a)
            script += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        script += "')\"";
    }
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QString::fromLatin1(script),
                                                   TestSupport::executable(QStringLiteral("korvex-cli")), root()});
    if (!p.waitForFinished(timeoutMs))
        return {-99, {}, {}};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -98, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QString CliRunner::write(const QString& name, const QByteArray& bytes) const {
    const QString file = path(name);
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return file;
}

// An unreadable file or invalid JSON gives an empty object.
QJsonObject CliRunner::readJson(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString CliRunner::serverDir() const {
    return root() + QStringLiteral("/Korvex Assistant Files/SEVER A/");
}

bool CliRunner::makeServerDir() const {
    // The System folder is only attempted once the File folder exists.
    return QDir().mkpath(serverDir() + QStringLiteral("File")) &&
           QDir().mkpath(serverDir() + QStringLiteral("System"));
}

bool CliRunner::copyCatalogue() const {
    bool ok = QFile::copy(TestSupport::catalogueFile(QStringLiteral("OnlineDevice.ini")),
                          serverDir() + QStringLiteral("File/OnlineDevice.ini"));
    // Copying stops at the first failure. QFile::copy also fails when the target already exists,
    // so a second call returns false.
    for (const QString& csv :
         {QStringLiteral("Product_ID_List.csv"), QStringLiteral("Product_ID_List._Sendor.csv")})
        ok =
            ok && QFile::copy(TestSupport::catalogueFile(csv), serverDir() + QStringLiteral("System/") + csv);
    return ok;
}
