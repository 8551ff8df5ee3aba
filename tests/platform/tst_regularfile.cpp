/*
 * Drives RegularFile's check, read and write against each kind of filesystem object a path can
 * name, all built in one temporary directory. Each data row names a kind; make creates it at a
 * path derived from the row's tag, so rows never share an object, and makeOrSkip skips rows that
 * need a device node and fails the others when creation fails. After each call the test checks the
 * status, the buffer or the written bytes, and, through lstat, that the object at the path kept
 * its type.
 */
#include "platform/RegularFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using Status = RegularFile::Status;
Q_DECLARE_METATYPE(RegularFile::Status)

// What lies at a path decides whether it is read or written: only regular
// files (through any links), never a FIFO, device node or directory.
class TestRegularFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString at(const QString& name) const { return dir.filePath(name); }
    // Uses lstat so a link reports itself rather than its target; returns 0 when nothing is at the
    // path, which write reads as a path that was newly created.
    static mode_t typeOf(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    // Makes the object a row names; false when this system does not allow it.
    bool make(const QString& kind, const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        if (kind == QLatin1String("regular"))
            return TestSupport::writeFile(path, QByteArray(100, 'r'));
        if (kind == QLatin1String("empty"))
            return TestSupport::writeFile(path, QByteArray());
        if (kind == QLatin1String("fifo"))
            return ::mkfifo(native.constData(), 0600) == 0;
        if (kind == QLatin1String("directory"))
            return QDir().mkpath(path);
        if (kind == QLatin1String("device")) // a private copy of the null device
            return ::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
        // Each link kind builds its target beside the path under a suffix, so the write rows can
        // look for the written bytes at the path plus that suffix.
        if (kind == QLatin1String("link to regular"))
            return make(QStringLiteral("regular"), path + QStringLiteral(".t")) &&
                   QFile::link(path + QStringLiteral(".t"), path);
        if (kind == QLatin1String("link to link to fifo"))
            return make(QStringLiteral("fifo"), path + QStringLiteral(".t")) &&
                   QFile::link(path + QStringLiteral(".t"), path + QStringLiteral(".u")) &&
                   QFile::link(path + QStringLiteral(".u"), path);
        if (kind == QLatin1String("link to device"))
            return make(QStringLiteral("device"), path + QStringLiteral(".t")) &&
                   QFile::link(path + QStringLiteral(".t"), path);
        // The target .new never exists, so writing through this link must create it.
        if (kind == QLatin1String("dangling link"))
            return QFile::link(path + QStringLiteral(".new"), path);
        // The two links point at each other, so resolving either never reaches a file.
        if (kind == QLatin1String("link loop"))
            return QFile::link(path + QStringLiteral(".b"), path) &&
                   QFile::link(path, path + QStringLiteral(".b"));
        // "nothing" leaves the path empty and counts as success; any unknown kind returns false
        // and makeOrSkip fails the row.
        return kind == QLatin1String("nothing");
    }
    void makeOrSkip(const QString& kind, const QString& path) {
        if (!make(kind, path)) {
            // Matches "link to device" too, since building its target needs the same node.
            if (kind.contains(QLatin1String("device")))
                QSKIP("creating a device node needs root");
            QFAIL(qPrintable(kind));
        }
    }

private slots:
    void read_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<Status>("status");
        QTest::addColumn<int>("size");
        QTest::newRow("regular file") << "regular" << qint64(100) << Status::Ok << 100;
        QTest::newRow("empty file") << "empty" << qint64(100) << Status::Ok << 0;
        // With a 100-byte file, a bound of 100 is accepted and 99 is refused, so the bound is
        // inclusive.
        QTest::newRow("one byte over the bound") << "regular" << qint64(99) << Status::TooLarge << 0;
        QTest::newRow("link to a regular file") << "link to regular" << qint64(100) << Status::Ok << 100;
        QTest::newRow("nothing there") << "nothing" << qint64(100) << Status::Missing << 0;
        QTest::newRow("FIFO") << "fifo" << qint64(100) << Status::NotRegular << 0;
        QTest::newRow("links to a FIFO") << "link to link to fifo" << qint64(100) << Status::NotRegular << 0;
        QTest::newRow("directory") << "directory" << qint64(100) << Status::NotRegular << 0;
        QTest::newRow("device node") << "device" << qint64(100) << Status::NotRegular << 0;
        QTest::newRow("link loop") << "link loop" << qint64(100) << Status::NotRegular << 0;
    }
    void read() {
        QFETCH(QString, kind);
        QFETCH(qint64, bound);
        QFETCH(Status, status);
        QFETCH(int, size);
        const QString path = at(QStringLiteral("read-") + QString::fromLatin1(QTest::currentDataTag()));
        makeOrSkip(kind, path);
        // check and read must report the same status for every row.
        QCOMPARE(RegularFile::check(path, bound), status);
        // Seeded with bytes so the size comparison shows read replaces the buffer: a refused read
        // leaves it empty, not holding the old contents.
        QByteArray bytes("left over");
        QCOMPARE(RegularFile::read(path, bound, &bytes), status);
        QCOMPARE(bytes.size(), size);
    }

    void write_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("written"); // suffix of the file that receives the bytes
        QTest::newRow("new path") << "nothing" << Status::Ok << "";
        QTest::newRow("regular file") << "regular" << Status::Ok << "";
        QTest::newRow("link to a regular file") << "link to regular" << Status::Ok << ".t";
        // The written suffix names where the bytes must land: in the link's target, not in a new
        // file replacing the link.
        QTest::newRow("link to a new path") << "dangling link" << Status::Ok << ".new";
        QTest::newRow("FIFO") << "fifo" << Status::NotRegular << "";
        QTest::newRow("links to a FIFO") << "link to link to fifo" << Status::NotRegular << "";
        QTest::newRow("directory") << "directory" << Status::NotRegular << "";
        QTest::newRow("device node") << "device" << Status::NotRegular << "";
        QTest::newRow("link to a device node") << "link to device" << Status::NotRegular << "";
        QTest::newRow("link loop") << "link loop" << Status::NotRegular << "";
    }
    void write() {
        QFETCH(QString, kind);
        QFETCH(Status, status);
        QFETCH(QString, written);
        const QString path = at(QStringLiteral("write-") + QString::fromLatin1(QTest::currentDataTag()));
        makeOrSkip(kind, path);
        const mode_t before = typeOf(path);
        QString error;
        QCOMPARE(RegularFile::write(path, "new content", &error), status);
        if (status == Status::Ok) {
            QVERIFY(error.isEmpty());
            QCOMPARE(TestSupport::readFile(path + written), QByteArray("new content"));
            // A path that held nothing becomes a regular file; any other object keeps the type
            // lstat saw before.
            QCOMPARE(typeOf(path), before == 0 ? mode_t(S_IFREG) : before); // a link stays a link
        } else {
            QVERIFY2(error.contains(QStringLiteral("not a regular file")), qPrintable(error));
            // A refused write must leave the object's type untouched, so a FIFO or device is
            // neither replaced nor removed.
            QCOMPARE(typeOf(path), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
