// Segmented download throughput and memory: a file fetched in four ranged
// parts from the loopback reference server, against libcurl fetching the
// same file in the same process and run (no process start on either side,
// both writing a new file each round, rounds alternating). The fixed cost of
// a small file is the median over many 1 KiB files, on the same terms; it is
// compared with libcurl writing the same kind of target file (an unnamed file
// synced, then linked in, as the program keeps an old copy until the new one
// is whole on disk) and, for scale, with libcurl writing a plain file.
// Peak memory is measured in a fresh child process per file size, so it
// shows whether the download streams to disk.
//
//   bench_download [--size-mib N] [--rounds N] [--small-rounds N]
#include "net/DownloadControl.h"
#include "refserver/RefServerProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

qint64 peakRssKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool makeFile(const QString& path, qint64 bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (qint64 done = 0; done < bytes; done += block.size()) {
        gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (f.write(block.constData(), qMin<qint64>(block.size(), bytes - done)) < 0)
            return false;
    }
    return true;
}

// One segmented download; seconds, or -1 on failure.
double downloadOnce(const QString& url, const QString& dir, int parts = 4) {
    QFile::remove(dir + QLatin1Char('/') + DownloadControl::fileNameForUrl(url));
    DownloadControl control;
    QSignalSpy done(&control, &DownloadControl::FileDownloadFinished);
    QSignalSpy failed(&control, &DownloadControl::FileDownloadFailed);
    QElapsedTimer t;
    t.start();
    if (!control.StartFileDownload(url, parts, dir))
        return -1;
    while (done.isEmpty() && failed.isEmpty())
        if (!done.wait(60000))
            break;
    return done.isEmpty() ? -1 : t.nsecsElapsed() / 1e9;
}

size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    return fwrite(data, size, count, static_cast<FILE*>(file));
}

bool curlInto(const QString& url, FILE* file) {
    CURL* curl = curl_easy_init();
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK;
}

// libcurl, one GET on a new connection into a new file, as the curl tool does.
double curlOnce(const QString& url, const QString& out) {
    QFile::remove(out);
    QElapsedTimer t;
    t.start();
    FILE* file = fopen(QFile::encodeName(out).constData(), "wb");
    if (!file)
        return -1;
    const bool ok = curlInto(url, file);
    fclose(file);
    return ok ? t.nsecsElapsed() / 1e9 : -1;
}

// libcurl into an unnamed file in the target's folder that is synced and
// then linked in under the target's name: the same kind of target file, made
// the same way, as the program's (which keeps an old copy until the new one
// is whole on disk).
double curlDurableOnce(const QString& url, const QString& out) {
    QFile::remove(out);
    QElapsedTimer t;
    t.start();
    const QByteArray folder = QFile::encodeName(QFileInfo(out).absolutePath());
    const int fd = open(folder.constData(), O_RDWR | O_CLOEXEC | O_TMPFILE, 0644);
    if (fd < 0)
        return -1;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        return -1;
    }
    const bool ok = curlInto(url, file) && fflush(file) == 0 && fdatasync(fd) == 0 &&
                    linkat(AT_FDCWD, QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), AT_FDCWD,
                           QFile::encodeName(out).constData(), AT_SYMLINK_FOLLOW) == 0;
    fclose(file);
    return ok ? t.nsecsElapsed() / 1e9 : -1;
}

bool sameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

// Child: downloads the file once and prints its own peak memory.
int child(const QString& url, const QString& dir) {
    const double s = downloadOnce(url, dir);
    std::printf("%.6f %lld\n", s, static_cast<long long>(peakRssKiB()));
    return s < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption sizeOpt(QStringLiteral("size-mib"), QStringLiteral("File size in MiB."), QStringLiteral("N"),
                               QStringLiteral("64"));
    QCommandLineOption roundsOpt(QStringLiteral("rounds"), QStringLiteral("Timed rounds."), QStringLiteral("N"),
                                 QStringLiteral("5"));
    QCommandLineOption childOpt(QStringLiteral("child"), QStringLiteral("internal"), QStringLiteral("URL"));
    QCommandLineOption dirOpt(QStringLiteral("dir"), QStringLiteral("internal"), QStringLiteral("DIR"));
    QCommandLineOption smallOpt(QStringLiteral("small-rounds"), QStringLiteral("Rounds of the 1 KiB file."),
                                QStringLiteral("N"), QStringLiteral("50"));
    parser.addOptions({sizeOpt, roundsOpt, smallOpt, childOpt, dirOpt});
    parser.process(app);
    if (parser.isSet(childOpt))
        return child(parser.value(childOpt), parser.value(dirOpt));

    const qint64 mib = parser.value(sizeOpt).toLongLong();
    const int rounds = qMax(1, parser.value(roundsOpt).toInt());
    const int smallRounds = qMax(1, parser.value(smallOpt).toInt());
    curl_global_init(CURL_GLOBAL_DEFAULT);

    QTemporaryDir dataSet, out;
    QDir().mkpath(dataSet.path() + QStringLiteral("/files"));
    QList<qint64> sizes{16};
    if (mib != 16)
        sizes << mib;
    for (qint64 s : sizes)
        if (!makeFile(dataSet.path() + QStringLiteral("/files/f%1.bin").arg(s), s << 20))
            return 2;
    if (!makeFile(dataSet.path() + QStringLiteral("/files/small.bin"), 1024))
        return 2;
    RefServerProcess server;
    if (!server.start(dataSet.path())) {
        std::fprintf(stderr, "bench_download: %s\n", qPrintable(server.errorText()));
        return 2;
    }

    // Alternate the clients round by round so all see the same machine state.
    auto compare = [&](const QString& name, int parts, int n, QVector<double>* ours, QVector<double>* theirs,
                       QVector<double>* durable) {
        const QString url = server.baseUrl() + QStringLiteral("files/") + name;
        for (int r = 0; r < n + 1; ++r) { // round 0 warms the page cache
            const double a = downloadOnce(url, out.path(), parts);
            const double b = curlOnce(url, out.path() + QStringLiteral("/curl.bin"));
            const double c = curlDurableOnce(url, out.path() + QStringLiteral("/curl-durable.bin"));
            if (a < 0 || b < 0 || c < 0) {
                std::fprintf(stderr, "bench_download: a download of %s failed\n", qPrintable(name));
                return false;
            }
            if (r == 0 && !sameContent(dataSet.path() + QStringLiteral("/files/") + name,
                                       out.path() + QLatin1Char('/') + name)) {
                std::fprintf(stderr, "bench_download: the copy of %s differs from the served file\n",
                             qPrintable(name));
                return false;
            }
            if (r > 0) {
                *ours << a;
                *theirs << b;
                *durable << c;
            }
        }
        std::sort(ours->begin(), ours->end());
        std::sort(theirs->begin(), theirs->end());
        std::sort(durable->begin(), durable->end());
        return true;
    };
    for (qint64 size : sizes) {
        QVector<double> ours, theirs, durable;
        if (!compare(QStringLiteral("f%1.bin").arg(size), 4, rounds, &ours, &theirs, &durable))
            return 1;
        const double mOurs = ours.at(ours.size() / 2), mCurl = theirs.at(theirs.size() / 2),
                     mDurable = durable.at(durable.size() / 2);
        const double mib = double(size);
        std::printf("file %lld MiB, 4 ranged parts against one libcurl GET, %d rounds (median)\n",
                    static_cast<long long>(size), rounds);
        std::printf("  DownloadControl                                : %8.1f MiB/s (%.3f s)\n", mib / mOurs, mOurs);
        std::printf("  libcurl, the same kind of file (synced, linked): %8.1f MiB/s (%.3f s), ratio %.2f x "
                    "(target >= 0.80)\n",
                    mib / mDurable, mDurable, mDurable / mOurs);
        std::printf("  libcurl, plain new file (no sync)              : %8.1f MiB/s (%.3f s), ratio %.2f x\n",
                    mib / mCurl, mCurl, mCurl / mOurs);
    }
    for (int parts : {1, 4}) {
        QVector<double> ours, theirs, durable;
        if (!compare(QStringLiteral("small.bin"), parts, smallRounds, &ours, &theirs, &durable))
            return 1;
        const double mOurs = ours.at(ours.size() / 2), mCurl = theirs.at(theirs.size() / 2),
                     mDurable = durable.at(durable.size() / 2);
        std::printf("file of 1 KiB, %d part%s, %d rounds (median): DownloadControl %.2f ms\n", parts,
                    parts == 1 ? "" : "s", smallRounds, mOurs * 1e3);
        // The file service fetches each file in one part: that is the fixed
        // cost per file. Four parts are four ranged requests against curl's
        // one, shown for scale.
        std::printf("  libcurl, the same kind of file (synced, linked): %.2f ms, ratio %.2f x %s\n",
                    mDurable * 1e3, mOurs / mDurable,
                    parts == 1 ? "(target <= 3)" : "(HEAD and 4 ranged GETs against one GET)");
        std::printf("  libcurl, plain new file (no sync)              : %.2f ms, ratio %.2f x\n", mCurl * 1e3,
                    mOurs / mCurl);
    }

    for (qint64 s : sizes) {
        QProcess p;
        const QString childDir = out.path() + QStringLiteral("/child%1").arg(s);
        QDir().mkpath(childDir);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), server.baseUrl() + QStringLiteral("files/f%1.bin").arg(s),
                 QStringLiteral("--dir"), childDir});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "bench_download: child for %lld MiB failed\n", static_cast<long long>(s));
            return 1;
        }
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        std::printf("  peak memory, %4lld MiB file: %7.1f MiB (own process)\n", static_cast<long long>(s),
                    f.value(1).toDouble() / 1024.0);
    }
    return 0;
}
