// Start to the main window through the real start-up of a remembered user
// (background login, catalogue and picture downloads, loading, version
// check) against korvex-refserver on loopback, offscreen: wall time,
// instructions under callgrind and the requests start-up makes, for a first
// start (empty data tree) and a start with nothing changed on the server,
// side by side with a bare window of the same toolkit.
//
//   bench_gui_login_startup [--no-callgrind] [--runs N]
#include "refserver/RefServerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {
// Looks for the executable at the top of the build tree first, then under its bench folder.
QString binary(const QString& name) {
    const QString top = QStringLiteral(KORVEX_BINARY_DIR "/") + name;
    return QFile::exists(top) ? top : QStringLiteral(KORVEX_BINARY_DIR "/bench/") + name;
}

// Waits up to ten minutes, then reads stdout (and stderr if asked) whatever the outcome, so a
// process that never started yields empty text.
QString run(const QStringList& command, const QProcessEnvironment& env, QString* err = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1));
    p.waitForFinished(600000);
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Returns the first capture group as a number, or -1 when the pattern is absent, which is how a
// missing figure shows up in the table.
qint64 number(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The server's request log is cumulative, so callers take the difference of two counts; entries
// under /_ref/ are skipped so these log queries are not counted themselves.
int requestCount(const RefServerProcess& server) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("_ref/requests"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    int n = 0;
    for (const QJsonValue& v : QJsonDocument::fromJson(reply->readAll()).array())
        n += !v.toObject().value(QStringLiteral("target")).toString().startsWith(QLatin1String("/_ref/"));
    delete reply;
    return n;
}

// A data root whose setting.ini remembers the demo account.
void prepareRoot(const QString& root) {
    // Wiping the whole root is what makes a run a first start from an empty data tree.
    QDir(root).removeRecursively();
    const QString log = root + QStringLiteral("/Korvex Assistant Files/SEVER A/Log");
    QDir().mkpath(log);
    QFile f(log + QStringLiteral("/setting.ini"));
    f.open(QIODevice::WriteOnly);
    f.write("[system]\nkey=0\nuser=13800000000\nshowPwd=1\nremarks1=ch\n");
}

// Every figure starts at -1, so one that was not reported prints as -1.
struct Figures {
    qint64 wallMs = -1;
    qint64 catalogueRequests = -1;
    qint64 pictureRequests = -1;
    int serverRequests = -1;
    qint64 instructions = -1;
};
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool callgrind = !args.contains(QStringLiteral("--no-callgrind"));
    const int runsIndex = args.indexOf(QStringLiteral("--runs"));
    // Five runs by default; a value below 1 is raised to 1.
    const int runs = runsIndex > 0 ? qMax(1, args.value(runsIndex + 1).toInt()) : 5;

    RefServerProcess server;
    if (!server.start()) {
        std::printf("reference server: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/root");
    const QString config = dir.path() + QStringLiteral("/korvex.ini");
    {
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        QTextStream out(&f);
        // Points every server entry of the config at the loopback server; the geo host drops the
        // last character of the base URL, the slash that the other paths are appended to.
        const QString base = server.baseUrl();
        out << "[web]\nprimary=" << base << "\nalternate=" << base << "\n[files]\nprimary=" << base
            << "\nsecondary=" << base << "\n[geo]\nhost=" << base.chopped(1) << "\n";
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client runs without a display, against the temporary root and config, and is forced
    // online.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVEX_DATA_ROOT"), root);
    env.insert(QStringLiteral("KORVEX_CONFIG"), config);
    env.insert(QStringLiteral("KORVEX_FORCE_ONLINE"), QStringLiteral("1"));
    const QStringList program{binary(QStringLiteral("korvex-assistant")), QStringLiteral("--measure-startup")};

    auto once = [&](bool fresh) {
        if (fresh)
            prepareRoot(root);
        // Counting before and after the run attributes to it only the requests that it made.
        const int before = requestCount(server);
        const QString out = run(program, env);
        Figures f;
        f.wallMs = number(out, QStringLiteral("wall-ms=(\\d+)"));
        f.catalogueRequests = number(out, QStringLiteral("catalogue-requests=(\\d+)"));
        f.pictureRequests = number(out, QStringLiteral("picture-requests=(\\d+)"));
        f.serverRequests = requestCount(server) - before;
        // A run without a main window is reported, but its figures are still returned and take
        // part in the median.
        if (number(out, QStringLiteral("main-window=(\\d)")) != 1)
            std::printf("no main window: %s\n", qPrintable(out));
        return f;
    };
    auto median = [&](bool fresh) {
        QList<Figures> all;
        for (int i = 0; i < runs; ++i)
            all << once(fresh);
        // Sorting whole Figures by wall time means the catalogue, picture and request counts shown
        // all come from the median run; with five runs that is index 2.
        std::sort(all.begin(), all.end(), [](const Figures& a, const Figures& b) { return a.wallMs < b.wallMs; });
        return all.at(all.size() / 2);
    };
    // Order matters: every run of median(true) resets the root, and the data tree left by the last
    // of them is what the nothing-changed runs start from.
    Figures first = median(true);
    Figures unchanged = median(false);
    if (callgrind) {
        // Callgrind runs after the timed runs so that its slowdown does not affect them;
        // instructions(false) relies on the tree left by instructions(true), and its total is read
        // from the "Collected" line on stderr.
        auto instructions = [&](bool fresh) {
            if (fresh)
                prepareRoot(root);
            QString err;
            run(QStringList{QStringLiteral("valgrind"), QStringLiteral("--tool=callgrind"),
                            QStringLiteral("--callgrind-out-file=/dev/null")}
                    << program,
                env, &err);
            return number(err, QStringLiteral("Collected : (\\d+)"));
        };
        first.instructions = instructions(true);
        unchanged.instructions = instructions(false);
    }
    qint64 bareInstructions = -1;
    if (callgrind) {
        QString err;
        // The bare window runs under the same environment with --measure-ms 0, giving the
        // toolkit's own start-up cost as the yardstick.
        run(QStringList{QStringLiteral("valgrind"), QStringLiteral("--tool=callgrind"),
                        QStringLiteral("--callgrind-out-file=/dev/null"), binary(QStringLiteral("bench_gui_bare_window")),
                        QStringLiteral("--measure-ms"), QStringLiteral("0")},
            env, &err);
        bareInstructions = number(err, QStringLiteral("Collected : (\\d+)"));
    }

    std::printf("start to main window (median of %d)  first start   nothing changed   ratio\n", runs);
    // The ratio is printed as 0 when the first start reported no wall time.
    std::printf("  wall time (ms)                      %-13lld %-17lld %.2f\n", static_cast<long long>(first.wallMs),
                static_cast<long long>(unchanged.wallMs),
                first.wallMs > 0 ? double(unchanged.wallMs) / first.wallMs : 0.0);
    std::printf("  requests to the server              %-13d %-17d\n", first.serverRequests, unchanged.serverRequests);
    std::printf("    of them catalogue files           %-13lld %-17lld\n", static_cast<long long>(first.catalogueRequests),
                static_cast<long long>(unchanged.catalogueRequests));
    std::printf("    of them pictures and ID lists     %-13lld %-17lld\n", static_cast<long long>(first.pictureRequests),
                static_cast<long long>(unchanged.pictureRequests));
    if (callgrind) {
        std::printf("  instructions (callgrind)            %-13lld %-17lld %.2f\n",
                    static_cast<long long>(first.instructions), static_cast<long long>(unchanged.instructions),
                    first.instructions > 0 ? double(unchanged.instructions) / first.instructions : 0.0);
        // The factor is printed as 0 when the bare window's instruction count could not be read.
        std::printf("  bare window of the toolkit: %lld instructions; nothing-changed start = %.2f x bare\n",
                    static_cast<long long>(bareInstructions),
                    bareInstructions > 0 ? double(unchanged.instructions) / bareInstructions : 0.0);
    }
    return 0;
}
