/*
 * Checks, row by row, how HelpFile::kindOf classifies a file name by its ending. The endings .pdf,
 * .mp4 and .gif map to their kinds in any letter case. Every other name maps to Unsupported,
 * including double endings, a bare ending, a trailing blank and the empty name.
 */
#include "update/HelpFile.h"

#include <QtTest>

class TestHelpFile : public QObject {
    Q_OBJECT
private slots:
    void kindOf_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("pdf") << "Update_Guide.pdf" << int(HelpFile::Pdf);
        QTest::newRow("PDF") << "GUIDE.PDF" << int(HelpFile::Pdf);
        QTest::newRow("mixed case pdf") << "a.Pdf" << int(HelpFile::Pdf);
        QTest::newRow("mp4") << "video.mp4" << int(HelpFile::Video);
        QTest::newRow("MP4") << "VIDEO.MP4" << int(HelpFile::Video);
        QTest::newRow("gif") << "Bind_Guide.gif" << int(HelpFile::Animation);
        QTest::newRow("GIF") << "B.GIF" << int(HelpFile::Animation);
        // Only the last ending counts, so a help-file ending followed by an executable one is
        // refused.
        QTest::newRow("pdf.exe") << "x.pdf.exe" << int(HelpFile::Unsupported);
        QTest::newRow("gif.bat") << "x.gif.bat" << int(HelpFile::Unsupported);
        QTest::newRow("pdf inside") << "x.pdfx" << int(HelpFile::Unsupported);
        // A name that is only the ending has no stem before the dot and is refused.
        QTest::newRow("ending only") << ".pdf" << int(HelpFile::Unsupported);
        QTest::newRow("trailing blank") << "x.pdf " << int(HelpFile::Unsupported);
        QTest::newRow("empty") << "" << int(HelpFile::Unsupported);
        QTest::newRow("exe") << "setup.exe" << int(HelpFile::Unsupported);
    }
    void kindOf() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        // The enum is cast to int because the data column is declared as int.
        QCOMPARE(int(HelpFile::kindOf(name)), kind);
    }
};

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
