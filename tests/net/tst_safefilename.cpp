/*
 * Table-driven checks of SafeFileName. Each candidate name must get the same verdict from isSafe
 * and from join, which gives an empty path exactly when the name is refused. lastSegment must
 * return the text after the last slash of a URL without judging it.
 */
#include "net/SafeFileName.h"

#include <QtTest>

// Local names taken from a server must stay plain names inside their folder.
class TestSafeFileName : public QObject {
    Q_OBJECT
private slots:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "KX-8.png" << true;
        QTest::newRow("chinese") << "遥控器.png" << true;
        QTest::newRow("inner dots") << "a.b.c.bin" << true;
        // Windows reserves CON only as a whole stem, so the longer stem CONSOLE is accepted.
        QTest::newRow("console-like but longer") << "CONSOLE.txt" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "..\\evil" << false;
        // On Windows "C:evil" is a drive-relative path, not a plain name.
        QTest::newRow("drive") << "C:evil" << false;
        QTest::newRow("query") << "p.png?v=2" << false;
        QTest::newRow("wildcard") << "*.png" << false;
        QTest::newRow("control") << QString::fromLatin1("a\nb") << false;
        QTest::newRow("device") << "NUL.png" << false;
        QTest::newRow("device lower case") << "con" << false;
        QTest::newRow("serial port") << "COM3.txt" << false;
        // Windows drops trailing dots and blanks, so such a name would not map to itself on disk.
        QTest::newRow("trailing dot") << "name." << false;
        QTest::newRow("trailing blank") << "name " << false;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(SafeFileName::isSafe(name), safe);
        // Only the emptiness of the join result is tested, so the base folder need not exist.
        QCOMPARE(SafeFileName::join(QStringLiteral("/data/System"), name).isEmpty(), !safe);
    }

    void lastSegment_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("segment");
        QTest::newRow("url") << "http://h/pics/c.png" << "c.png";
        QTest::newRow("trailing slash") << "http://h/pics/" << "";
        QTest::newRow("no slash") << "c.png" << "c.png";
        // ".." is passed through unchanged; refusing it is left to isSafe.
        QTest::newRow("parent") << "http://h/a/.." << "..";
    }
    void lastSegment() {
        QFETCH(QString, url);
        QFETCH(QString, segment);
        QCOMPARE(SafeFileName::lastSegment(url), segment);
    }
};

QTEST_GUILESS_MAIN(TestSafeFileName)
#include "tst_safefilename.moc"
