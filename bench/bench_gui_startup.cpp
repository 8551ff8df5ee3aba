// Start to the first window of korvex-assistant (offscreen, virtual
// transmitter, the sample catalogues) against two yardsticks of the same
// size run in the same session: an empty window, and a window with one line
// of Chinese in the program's font (which pays for the font database and
// text drawing as the program does). Instructions under callgrind (every
// thread), peak resident memory, CPU time of every thread to the first
// window and shared libraries mapped, each with its ratio to both
// yardsticks; every figure is taken when the window has painted for the
// first time. With --idle-ms N it also reports the CPU time the main window
// spends idle (no device) over N ms.
//
//   bench_gui_startup [--idle-ms 60000] [--no-callgrind]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
struct Figures {
    qint64 rssKb = -1;
    qint64 cpuMs = -1;
    qint64 libraries = -1;
    qint64 idleCpuMs = -1;
    qint64 instructions = -1;
};

QString binary(const QString& name) {
    const QString top = QStringLiteral(KORVEX_BINARY_DIR "/") + name;
    return QFile::exists(top) ? top : QStringLiteral(KORVEX_BINARY_DIR "/bench/") + name;
}

QString run(const QStringList& command, const QProcessEnvironment& env, QString* err = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1));
    p.waitForFinished(600000);
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

qint64 number(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

Figures measure(const QString& program, const QStringList& args, const QProcessEnvironment& env, int idleMs,
                bool callgrind) {
    Figures f;
    QList<qint64> rss, cpu;
    for (int i = 0; i < 3; ++i) {
        const QString out = run(QStringList{program} << args << QStringLiteral("--measure-ms") << QStringLiteral("0"), env);
        rss << number(out, QStringLiteral("peak-rss-kb=(\\d+)"));
        cpu << number(out, QStringLiteral("first-window [^\\n]*cpu-ms=(\\d+)"));
        f.libraries = number(out, QStringLiteral("libraries=(\\d+)"));
    }
    // Medians of three runs.
    std::sort(rss.begin(), rss.end());
    std::sort(cpu.begin(), cpu.end());
    f.rssKb = rss.at(1);
    f.cpuMs = cpu.at(1);
    if (idleMs > 0) {
        const QString out =
            run(QStringList{program} << args << QStringLiteral("--measure-ms") << QString::number(idleMs), env);
        f.idleCpuMs = number(out, QStringLiteral("idle wall-ms=\\d+ cpu-ms=(\\d+)"));
    }
    if (callgrind) {
        // Every thread's instructions up to the report of the first window:
        // callgrind writes a first part when the report begins, so that the
        // end of the run (idle time, tear-down) is not counted.
        QTemporaryDir dumps;
        const QString out = dumps.filePath(QStringLiteral("callgrind.out"));
        QString err;
        run(QStringList{QStringLiteral("valgrind"), QStringLiteral("--tool=callgrind"),
                        QStringLiteral("--callgrind-out-file=") + out, QStringLiteral("--dump-before=*reportFigures*"),
                        program}
                << args << QStringLiteral("--measure-ms") << QStringLiteral("0"),
            env, &err);
        QFile first(out + QStringLiteral(".1"));
        if (first.open(QIODevice::ReadOnly))
            f.instructions = number(QString::fromLatin1(first.readAll()), QStringLiteral("\\nsummary: (\\d+)"));
    }
    return f;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int idleIndex = args.indexOf(QStringLiteral("--idle-ms"));
    const int idleMs = idleIndex > 0 ? args.value(idleIndex + 1).toInt() : 0;
    const bool callgrind = !args.contains(QStringLiteral("--no-callgrind"));

    // A data root with the sample catalogues in both server folders.
    QTemporaryDir root;
    const QString catalogue = QStringLiteral(KORVEX_SOURCE_DIR "/refserver/data/files/catalogue");
    for (const QString& server : {QStringLiteral("SEVER A"), QStringLiteral("SEVER B")}) {
        const QString tree = root.path() + QStringLiteral("/Korvex Assistant Files/") + server;
        QDir().mkpath(tree + QStringLiteral("/File"));
        QDir().mkpath(tree + QStringLiteral("/System"));
        for (const QFileInfo& fi : QDir(catalogue).entryInfoList(QDir::Files)) {
            const bool system = fi.suffix() == QLatin1String("csv");
            QFile::copy(fi.filePath(), tree + (system ? QStringLiteral("/System/") : QStringLiteral("/File/")) +
                                           fi.fileName());
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVEX_DATA_ROOT"), root.path());
    env.insert(QStringLiteral("KORVEX_FORCE_ONLINE"), QStringLiteral("0"));
    QProcessEnvironment simulated = env;
    simulated.insert(QStringLiteral("KORVEX_SIMULATE"), QStringLiteral(KORVEX_SOURCE_DIR "/config/demo-transmitter.json"));

    const QString bareWindow = binary(QStringLiteral("bench_gui_bare_window"));
    const Figures bare = measure(bareWindow, {}, env, idleMs, callgrind);
    const Figures label = measure(bareWindow, {QStringLiteral("--label")}, env, 0, callgrind);
    const Figures start = measure(binary(QStringLiteral("korvex-assistant")), {}, simulated, 0, callgrind);
    Figures idle;
    if (idleMs > 0)
        idle = measure(binary(QStringLiteral("korvex-assistant")), {}, env, idleMs, false);

    const auto ratio = [](qint64 ours, qint64 yardstick) {
        return ours > 0 && yardstick > 0 ? double(ours) / double(yardstick) : 0.0;
    };
    const auto row = [&](const char* what, qint64 Figures::*field) {
        std::printf("  %-26s %-13lld %-13lld %-18lld %-11.2f %.2f\n", what, static_cast<long long>(bare.*field),
                    static_cast<long long>(label.*field), static_cast<long long>(start.*field),
                    ratio(start.*field, bare.*field), ratio(start.*field, label.*field));
    };
    std::printf("start to first window        empty window  Chinese label korvex-assistant   ratio/empty ratio/label\n");
    row("instructions (callgrind)", &Figures::instructions);
    row("peak RSS (KiB)", &Figures::rssKb);
    row("CPU, all threads (ms)", &Figures::cpuMs);
    row("shared libraries mapped", &Figures::libraries);
    if (idleMs > 0)
        std::printf("idle %d ms, no device: CPU %lld ms (bare window %lld ms) = %.3f %% of one core\n", idleMs,
                    static_cast<long long>(idle.idleCpuMs), static_cast<long long>(bare.idleCpuMs),
                    100.0 * double(idle.idleCpuMs) / idleMs);
    return 0;
}
