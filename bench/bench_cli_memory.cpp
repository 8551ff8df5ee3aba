// Peak memory of "korvex-cli update-transmitter" with the largest images the
// update accepts (3,000,000 + 10,000,000 bytes) against the virtual
// transmitter, measured with /usr/bin/time -v, compared with twice the images
// plus 40 MiB. Runs in simulated time unless --real-time is given (about ten
// minutes). --save-state adds the state-file save of the flash contents.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Prefers the korvex-cli in the build tree and otherwise passes the bare name on, so the command
// is then found by a PATH search when /usr/bin/time runs it.
QString cliPath() {
    const QString direct = QStringLiteral(KORVEX_BINARY_DIR "/korvex-cli");
    return QFile::exists(direct) ? direct : QStringLiteral("korvex-cli");
}

void writeImage(const QString& path, qint64 size, int salt) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk(1 << 20, '\0');
    // Fills a 1 MiB buffer per pass, each byte being (absolute offset * 31 + salt) cut to a char,
    // so the content depends on position and the salt keeps the two images different.
    for (qint64 done = 0; done < size;) {
        for (int i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>((done + i) * 31 + salt);
        // The last pass writes only the remainder: 3,000,000 bytes are two full chunks (2,097,152)
        // and then 902,848.
        const qint64 n = qMin<qint64>(chunk.size(), size - done);
        f.write(chunk.constData(), n);
        done += n;
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool realTime = args.contains(QStringLiteral("--real-time"));
    const bool saveState = args.contains(QStringLiteral("--save-state"));
    // These are the largest image sizes the update accepts, and the memory budget below is derived
    // from them.
    const qint64 internal = 3000000, external = 10000000;
    QTemporaryDir dir;
    writeImage(dir.filePath("int.bin"), internal, 1);
    writeImage(dir.filePath("ext.bin"), external, 2);
    // The state given to --simulate sets every flash delay field to 0.
    QFile state(dir.filePath("state.json"));
    state.open(QIODevice::WriteOnly);
    state.write(
        R"({"flash":{"eraseMs":0,"sectorEraseMs":0,"crc16Ms":0,"crc32MsPerMiB":0,"resetReturnMs":0}})");
    state.close();
    QDir().mkpath(dir.filePath("root"));

    // The leading -v makes /usr/bin/time print its verbose report on stderr; the CLI's global
    // options come before the subcommand and its two image paths.
    QStringList cmd{QStringLiteral("-v"),          cliPath(),
                    QStringLiteral("--data-root"), dir.filePath("root"),
                    QStringLiteral("--simulate"),  dir.filePath("state.json")};
    if (saveState)
        cmd << QStringLiteral("--save-state") << dir.filePath("after.json");
    cmd << QStringLiteral("update-transmitter") << dir.filePath("int.bin") << dir.filePath("ext.bin");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // KORVEX_SIMULATED_TIME is set only without --real-time; otherwise the child inherits the
    // environment unchanged.
    if (!realTime)
        env.insert(QStringLiteral("KORVEX_SIMULATED_TIME"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/usr/bin/time"), cmd);
    // A timeout of -1 waits for as long as the update takes.
    if (!p.waitForStarted() || !p.waitForFinished(-1)) {
        fprintf(stderr, "could not run /usr/bin/time %s\n", qPrintable(cmd.join(' ')));
        return 1;
    }
    // The time report arrives on the same stderr as the CLI's own messages, so the two figures are
    // picked out by matching their report lines.
    const QString report = QString::fromLocal8Bit(p.readAllStandardError());
    const QRegularExpressionMatch rss =
        QRegularExpression(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)")).match(report);
    const QRegularExpressionMatch wall =
        QRegularExpression(QStringLiteral("Elapsed \\(wall clock\\) time \\([^)]*\\): ([0-9:.]+)"))
            .match(report);
    // Without the RSS line there is nothing to compare, so the whole stderr is shown instead.
    if (!rss.hasMatch()) {
        fprintf(stderr, "%s\n", qPrintable(report));
        return 1;
    }
    // The report gives kbytes, so multiplying by 1024 yields bytes.
    const double peak = rss.captured(1).toDouble() * 1024.0;
    // 2 x (3,000,000 + 10,000,000) + 41,943,040 = 67,943,040 bytes, printed as 64.8 MiB.
    const double budget = 2.0 * double(internal + external) + 40.0 * 1024 * 1024;
    printf("korvex-cli update-transmitter %lld + %lld bytes (%s time%s), exit %d, wall %s\n",
           static_cast<long long>(internal), static_cast<long long>(external),
           realTime ? "real" : "simulated", saveState ? ", with --save-state" : "", p.exitCode(),
           qPrintable(wall.captured(1)));
    printf("  peak RSS %.1f MiB; budget 2 x images + 40 MiB = %.1f MiB -> %s\n", peak / 1048576.0,
           budget / 1048576.0, peak <= budget ? "met" : "MISSED");
    // Succeeds only when the CLI exited with 0 and the peak stayed within the budget.
    return p.exitCode() == 0 && peak <= budget ? 0 : 1;
}
