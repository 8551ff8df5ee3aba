/*
 * Checks the English translation file against the program's sources in two ways. First, each entry
 * must be finished, must have non-empty text and must keep the same %N placeholders as its source.
 * Second, the set of context and source pairs that lupdate extracts from the source folders must
 * equal the set in the checked-in file. Both tests parse the XML with readTs, which turns each
 * translation element into a Message carrying the latest context name and source text.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// The English translation must cover every user-visible text of the sources.
class TestTranslations : public QObject {
    Q_OBJECT

    struct Message {
        QString context;
        QString source;
        QString translation;
        QString type;
    };

    // Streams the XML and appends one Message per translation element, so a message with no
    // translation element never shows up. A file that cannot be opened yields an empty list, which
    // everyEntryIsTranslated rejects.
    static QList<Message> readTs(const QString& path) {
        QList<Message> out;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        QXmlStreamReader xml(&f);
        QString context;
        Message m;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // A name element sets the context for all following messages until the next one. A
            // message start resets source, translation and type, so no value carries over from the
            // previous entry.
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("message"))
                m = Message{context, {}, {}, {}};
            else if (xml.name() == QLatin1String("source"))
                m.source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation")) {
                // The type attribute must be read before readElementText, because that call moves
                // the reader past the element. Entries marked unfinished or obsolete carry a
                // non-empty type.
                m.type = xml.attributes().value(QLatin1String("type")).toString();
                m.translation = xml.readElementText();
                out.append(m);
            }
        }
        return out;
    }

    static QString tsPath() { return TestSupport::sourceDir() + QStringLiteral("/resources/en.ts"); }

private slots:
    void everyEntryIsTranslated() {
        const QList<Message> messages = readTs(tsPath());
        QVERIFY(!messages.isEmpty());
        // The pattern matches a percent sign and one digit, so %10 counts as %1. Sorting allows
        // reordering but catches a dropped or doubled placeholder: "copied %1 of %2" against "%2
        // of %1 copied" gives [%1, %2] on both sides and passes.
        static const QRegularExpression placeholder(QStringLiteral("%\\d"));
        for (const Message& m : messages) {
            const QByteArray where = (m.context + QStringLiteral(": ") + m.source).toUtf8();
            // The failure message shows context and source so the failing entry can be found in
            // the file.
            QVERIFY2(m.type.isEmpty(), where.constData());
            QVERIFY2(!m.translation.trimmed().isEmpty(), where.constData());
            QStringList a, b;
            for (auto it = placeholder.globalMatch(m.source); it.hasNext();)
                a << it.next().captured();
            for (auto it = placeholder.globalMatch(m.translation); it.hasNext();)
                b << it.next().captured();
            a.sort();
            b.sort();
            QVERIFY2(a == b, where.constData());
        }
    }

    void translationFileMatchesTheSources() {
        const QString lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
        QVERIFY2(!lupdate.isEmpty(), "lupdate (qttools5-dev-tools) is needed");
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
        QProcess p;
        p.setWorkingDirectory(TestSupport::sourceDir());
        QStringList args{QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none")};
        // Only the listed folders that exist are scanned. Line references are left out of the
        // generated file.
        for (const char* d : {"app", "device", "update", "model", "data", "net", "sms", "ui", "service", "platform"})
            if (QDir(TestSupport::sourceDir() + QLatin1Char('/') + QLatin1String(d)).exists())
                args << QLatin1String(d);
        p.start(lupdate, args << QStringLiteral("-ts") << fresh);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        // Keys join context and source with the 0x1f unit-separator character, so "A" plus "BC"
        // and "AB" plus "C" stay different. Translation texts are not compared here.
        QSet<QString> inSources, inTs;
        for (const Message& m : readTs(fresh))
            inSources.insert(m.context + QLatin1Char('\x1f') + m.source);
        for (const Message& m : readTs(tsPath()))
            inTs.insert(m.context + QLatin1Char('\x1f') + m.source);
        // missing holds texts the sources use that the file lacks; stale holds entries the sources
        // no longer produce.
        const QSet<QString> missing = inSources - inTs;
        const QSet<QString> stale = inTs - inSources;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("run scripts/update-translations.sh; missing: ") +
                                               QStringList(missing.values()).join(QStringLiteral(" | "))));
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("stale entries: ") +
                                             QStringList(stale.values()).join(QStringLiteral(" | "))));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
