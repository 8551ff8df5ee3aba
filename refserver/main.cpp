// korvex-refserver: the maker's services (web service, file server, table
// service, geolocation) on a loopback port, serving a data set directory.
#include "refserver/HttpServer.h"
#include "refserver/RefContext.h"
#include "refserver/RefServices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each signal writes one byte into one end of this socket pair, and the event loop's notifier
// reads it from the other end, so shutdown runs outside the signal handler.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    // The byte's value is never looked at: only its arrival wakes the notifier.
    const char c = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    ssize_t ignored = ::write(g_signalPipe[0], &c, 1);
    (void)ignored;
}

// Exit status 2 marks every startup error, so a calling script can tell it apart from the event
// loop's own return code.
int fail(const QString& text) {
    std::fprintf(stderr, "korvex-refserver: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvex-refserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference web, file and table services on loopback."));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Loopback port; 0 picks a free one."), QStringLiteral("N"));
    QCommandLineOption dataOpt(QStringLiteral("data"), QStringLiteral("Data set directory (holds files/ and refserver.ini)."), QStringLiteral("DIR"));
    QCommandLineOption uploadOpt(QStringLiteral("upload-dir"), QStringLiteral("Where uploads are stored (default: a temporary directory removed at exit)."), QStringLiteral("DIR"));
    QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("Settings file (default: DIR/refserver.ini)."), QStringLiteral("FILE"));
    QCommandLineOption setOpt(QStringLiteral("set"), QStringLiteral("Override one setting, group/key=value (repeatable)."), QStringLiteral("KEY=VALUE"));
    QCommandLineOption portFileOpt(QStringLiteral("port-file"), QStringLiteral("Write the bound port to this file once listening."), QStringLiteral("FILE"));
    QCommandLineOption baseOpt(QStringLiteral("base"), QStringLiteral("Base address written into catalogues (default http://127.0.0.1:PORT/)."), QStringLiteral("URL"));
    QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("Do not log requests."));
    QCommandLineOption hooksOpt(QStringLiteral("test-hooks"), QStringLiteral("Enable the test hooks (/_hang/, /_delay/MS/, ...) and the control requests under /_ref/."));
    QCommandLineOption maxConnOpt(QStringLiteral("max-connections"), QStringLiteral("Open connections at most (default 200)."), QStringLiteral("N"));
    QCommandLineOption idleOpt(QStringLiteral("idle-timeout"), QStringLiteral("Close a connection without traffic after MS milliseconds (default 60000)."), QStringLiteral("MS"));
    QCommandLineOption headOpt(QStringLiteral("head-timeout"), QStringLiteral("A request head must be complete MS milliseconds after its first byte (default 20000)."), QStringLiteral("MS"));
    parser.addOptions({portOpt, dataOpt, uploadOpt, configOpt, setOpt, portFileOpt, baseOpt, quietOpt, hooksOpt,
                       maxConnOpt, idleOpt, headOpt});
    parser.process(app);

    // There are no defaults for these two: the port file and base address both depend on the port,
    // and every service reads from the data directory.
    if (!parser.isSet(portOpt) || !parser.isSet(dataOpt))
        return fail(QStringLiteral("--port N and --data DIR are required"));
    bool ok = false;
    // Port 0 is accepted here; the system then picks a free port, which the code reads back after
    // listening.
    const uint port = parser.value(portOpt).toUInt(&ok);
    if (!ok || port > 65535)
        return fail(QStringLiteral("bad --port"));
    HttpLimits limits;
    // Each pair ties an option to the HttpLimits field it overrides, so one loop checks all three.
    // An option that is not given leaves that field's default untouched. A value such as 0 or
    // "abc" stops the program before anything listens.
    for (const auto& o :
         {std::make_pair(&maxConnOpt, &limits.maxConnections),
          std::make_pair(&idleOpt, &limits.idleTimeoutMs), std::make_pair(&headOpt, &limits.headTimeoutMs)}) {
        if (!parser.isSet(*o.first))
            continue;
        const int n = parser.value(*o.first).toInt(&ok);
        if (!ok || n < 1)
            return fail(QStringLiteral("bad --%1: a positive whole number is needed")
                            .arg(o.first->names().constFirst()));
        *o.second = n;
    }
    // An absolute path keeps the data directory valid whatever the services later do with relative
    // paths.
    const QString dataDir = QDir(parser.value(dataOpt)).absolutePath();
    if (!QFileInfo(dataDir).isDir())
        return fail(QStringLiteral("data directory not found: ") + dataDir);

    // The temporary directory lives as long as main, and QTemporaryDir removes it when destroyed,
    // so uploads disappear at exit. A directory the user gives is kept.
    std::unique_ptr<QTemporaryDir> tempUploads;
    QString uploadDir = parser.value(uploadOpt);
    if (uploadDir.isEmpty()) {
        tempUploads.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/korvex-refserver-uploads-XXXXXX")));
        if (!tempUploads->isValid())
            return fail(QStringLiteral("cannot create a temporary upload directory"));
        uploadDir = tempUploads->path();
    }
    // mkpath also succeeds when the directory already exists. It creates missing parents of a
    // directory given with --upload-dir.
    if (!QDir().mkpath(uploadDir))
        return fail(QStringLiteral("cannot create upload directory ") + uploadDir);

    // A connected socket pair gives the handler a file descriptor it can write to and the event
    // loop one it can watch.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return fail(QStringLiteral("socketpair failed"));
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // With SIGPIPE ignored, writing to a client that has hung up returns an error rather than
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The base address depends on the bound port, so listen first and build
    // the services afterwards; no connection is served before the loop runs.
    std::unique_ptr<RefContext> context;
    // Declaring context, then services, then server means they are destroyed in the reverse order.
    // The server, which holds a pointer to the services as its handler, goes first.
    std::unique_ptr<RefServices> services;
    HttpServer server;
    if (!server.listen(QHostAddress::LocalHost, quint16(port)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server.errorString()));
    const quint16 bound = server.port();
    QString base = parser.value(baseOpt);
    if (base.isEmpty())
        base = QStringLiteral("http://127.0.0.1:%1/").arg(bound);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');

    context.reset(new RefContext(dataDir, uploadDir, base));
    const QString configPath = parser.isSet(configOpt) ? parser.value(configOpt) : QDir(dataDir).filePath(QStringLiteral("refserver.ini"));
    // A missing default refserver.ini is tolerated and the built-in settings stay. A settings file
    // named with --config must load.
    if (!context->config.load(configPath) && parser.isSet(configOpt))
        return fail(QStringLiteral("cannot read settings file ") + configPath);
    // The overrides are applied after the file is loaded, so they win over it.
    for (const QString& s : parser.values(setOpt)) {
        const int eq = s.indexOf(QLatin1Char('='));
        // The split is at the first '=', so the value may itself contain '='. A missing '=' or an
        // empty key such as "=5" is rejected.
        if (eq <= 0)
            return fail(QStringLiteral("--set needs group/key=value, got ") + s);
        context->config.set(s.left(eq), s.mid(eq + 1));
    }
    const bool testHooks = parser.isSet(hooksOpt);
    // Keys in the hooks group are only warned about here. The services receive testHooks = false
    // and so do not enable them.
    if (!testHooks) {
        for (const QString& key : context->config.keysOf(QStringLiteral("hooks")))
            std::fprintf(stderr, "korvex-refserver: hooks/%s has no effect without --test-hooks\n", qPrintable(key));
    }
    services.reset(new RefServices(*context, !parser.isSet(quietOpt), testHooks));
    server.setLimits(limits);
    server.setHandler(services.get());

    // Watches the end opposite the one onSignal writes to.
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    // Reading the byte empties the socket so the notifier does not fire again. Closing the server
    // stops new connections before the loop exits.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        ssize_t ignored = ::read(g_signalPipe[1], &c, 1);
        (void)ignored;
        server.close();
        app.quit();
    });

    // QSaveFile writes the port file to a temporary file and renames it on commit, so a waiting
    // reader never sees a partial number. The file only appears once the socket is already
    // listening.
    if (parser.isSet(portFileOpt)) {
        QSaveFile f(parser.value(portFileOpt));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(bound) + '\n') < 0 || !f.commit())
            return fail(QStringLiteral("cannot write port file"));
    }
    // Without the flush, stdout sent to a pipe would hold this line in its buffer, and a parent
    // waiting for it would not see it.
    std::printf("korvex-refserver listening on %s\n", qPrintable(base));
    std::fflush(stdout);

    const int rc = app.exec();
    // Stops listening before the services and context are destroyed when main returns.
    server.close();
    return rc;
}
