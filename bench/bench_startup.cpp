// Start-up cost of korvex-cli (--help, and devices against a virtual
// transmitter) against a bare QCoreApplication program, in one run:
// instructions counted by callgrind (repeatable whatever the machine is
// doing) and peak resident memory from wait4(). Needs valgrind.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// One measurement of a command: the callgrind instruction count and the peak resident set in KiB
// as ru_maxrss reports it on Linux. A failed instruction count is left at 0.
struct Cost {
    double instructions = 0;
    double peakKiB = 0;
};

// Peak RSS of one run of the command, the best of three.
double peakKiB(const QStringList& command, const QProcessEnvironment& env) {
    // A best of 0 means no run has been recorded yet, so the first run always sets it. A run that
    // reports 0 also leaves it at 0, and the next run replaces it.
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        fflush(stdout); // the child's freopen would flush our buffer a second time
        // The child is started by hand instead of through QProcess so that wait4 can hand back the
        // resource usage of exactly this child.
        const pid_t pid = fork();
        if (pid == 0) {
            // putenv keeps the pointer it is given rather than a copy, so each string is strdup'ed
            // to outlive the loop. Each entry of env becomes an environment variable of the child.
            const QStringList vars = env.toStringList();
            for (const QString& v : vars)
                putenv(strdup(v.toLocal8Bit().constData()));
            // The child's output is discarded so it cannot mix with the table. If either
            // redirection fails, the child exits with 127 before running anything.
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(127);
            // The byte arrays must stay alive until execv, because argv holds raw pointers into
            // them. execv does no PATH search, so command[0] must be a full path.
            QVector<QByteArray> storage;
            for (const QString& a : command)
                storage.append(a.toLocal8Bit());
            QVector<char*> argv;
            for (QByteArray& a : storage)
                argv.append(a.data());
            argv.append(nullptr);
            execv(argv[0], argv.data());
            // This is reached only when execv fails. _exit skips the exit handlers and destructors
            // the child inherited from the parent.
            _exit(127);
        }
        int status = 0;
        rusage ru{};
        // The exit status is not inspected, so a run whose exec failed still contributes its peak.
        wait4(pid, &status, 0, &ru);
        // Lowest peak of the three wins. For example, 9200, 9100 and 9300 KiB give 9100.
        if (best == 0 || ru.ru_maxrss < best)
            best = ru.ru_maxrss;
    }
    return best;
}

// Runs the command under valgrind's callgrind, writing its profile into outDir. The old profile is
// removed first, so a run that writes none returns 0 rather than a stale count.
double instructions(const QStringList& command, const QProcessEnvironment& env, const QString& outDir) {
    QProcess p;
    p.setProcessEnvironment(env);
    const QString out = outDir + QStringLiteral("/callgrind.out");
    QFile::remove(out);
    p.start(QStringLiteral("valgrind"),
            QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + out} +
                command);
    // A timeout of -1 waits however long the profiled run takes.
    p.waitForFinished(-1);
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Takes the number from the first line that starts with "summary:" or "totals:". For example,
    // "summary: 48213377" gives 48213377.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(?:summary|totals): (\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// Each figure comes from its own separate run: one under callgrind, then three plain ones.
Cost measure(const QStringList& command, const QProcessEnvironment& env, const QString& dir) {
    return Cost{instructions(command, env, dir), peakKiB(command, env)};
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The data root and the state file live in a temporary directory that is removed when main
    // returns.
    QTemporaryDir dir;
    QFile state(dir.filePath(QStringLiteral("state.json")));
    state.open(QIODevice::WriteOnly);
    state.write("{}");
    state.close();
    // An empty data root is passed through KORVEX_DATA_ROOT in every child's environment, the bare
    // program's included.
    QDir().mkpath(dir.filePath(QStringLiteral("root")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEX_DATA_ROOT"), dir.filePath(QStringLiteral("root")));

    const QString cli = QStringLiteral(KORVEX_BINARY_DIR "/korvex-cli");
    // The bare program is the baseline that both korvex-cli runs are divided by.
    const Cost bare = measure({QStringLiteral(KORVEX_BINARY_DIR "/bench/bare_qcoreapp")}, env, dir.path());
    const struct {
        const char* name;
        QStringList command;
    } runs[] = {
        {"korvex-cli --help", {cli, QStringLiteral("--help")}},
        {"korvex-cli devices (virtual)",
         {cli, QStringLiteral("--simulate"), dir.filePath(QStringLiteral("state.json")), QStringLiteral("devices")}},
    };
    printf("%-30s %14.0f instructions %8.0f KiB peak\n", "bare QCoreApplication", bare.instructions,
           bare.peakKiB);
    // A zero baseline count fails the whole benchmark. Dividing by it gives infinity or NaN, and
    // neither passes the <= tests.
    bool met = bare.instructions > 0;
    for (const auto& run : runs) {
        const Cost c = measure(run.command, env, dir.path());
        // For example, 60,000,000 instructions over a 30,000,000 baseline gives 2.00, which
        // passes. 13,000 KiB over 10,000 KiB gives 1.30, which also passes.
        const double ri = c.instructions / bare.instructions, rm = c.peakKiB / bare.peakKiB;
        printf("%-30s %14.0f instructions %8.0f KiB peak | ratios %.2f x instructions (<= 2) %.2f x memory "
               "(<= 1.3)\n",
               run.name, c.instructions, c.peakKiB, ri, rm);
        met = met && ri <= 2.0 && rm <= 1.3;
    }
    // The exit code is 0 only when every run stays within both limits.
    return met ? 0 : 1;
}
