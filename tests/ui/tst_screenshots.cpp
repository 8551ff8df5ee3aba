/*
 * Checks how the application's windows render. One test checks that the GUI font has a glyph for
 * every character of sample Chinese texts. The other has ScreenshotRenderer write PNG files into
 * zh and en subfolders of a temporary directory, then checks that both folders hold the same file
 * names, that expected windows are present, that main windows keep a fixed size, and that every
 * pair of images differs.
 */
#include "data/DataManager.h"
#include "tests/ui/UiHarness.h"
#include "ui/GuiLook.h"
#include "ui/ScreenshotRenderer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>

// Every window renders in both languages; Chinese has glyphs.
class TestScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Applies the application's look, so the font checked and used for rendering is the GUI's
        // own.
        GuiLook::apply(*qApp);
    }

    void chineseHasGlyphs_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("tip") << QStringLiteral("未检测到联机设备");
        QTest::newRow("menu") << QStringLiteral("个人中心退出登录");
    }
    void chineseHasGlyphs() {
        QFETCH(QString, text);
        // QRawFont::fromFont resolves the font file actually used, so a fallback without Chinese
        // glyphs is caught.
        const QRawFont raw = QRawFont::fromFont(GuiLook::font(14));
        QVERIFY2(raw.isValid(), qPrintable(GuiLook::fontFamily()));
        for (const QChar c : text)
            QVERIFY2(raw.supportsCharacter(c), qPrintable(GuiLook::fontFamily() + QStringLiteral(": ") + c));
    }

    void everyWindowInBothLanguages() {
        GuiTestEnvironment env;
        QTemporaryDir out;
        ScreenshotRenderer renderer(out.path());
        QVERIFY2(renderer.renderAll(), qPrintable(renderer.errorText()));
        // Sorted by name, so the comparison below does not depend on directory order.
        const QStringList zh = QDir(out.filePath(QStringLiteral("zh"))).entryList(QDir::Files, QDir::Name);
        const QStringList en = QDir(out.filePath(QStringLiteral("en"))).entryList(QDir::Files, QDir::Name);
        QCOMPARE(zh, en);
        for (const QString& name : {QStringLiteral("main-0-home.png"), QStringLiteral("main-3-faq.png"),
                                    QStringLiteral("dialog-tip-one-button.png"), QStringLiteral("dialog-progress.png"),
                                    QStringLiteral("personal-0-profile.png")})
            QVERIFY2(zh.contains(name), qPrintable(name));
        for (const QString& name : zh) {
            const QImage a(out.filePath(QStringLiteral("zh/") + name));
            const QImage b(out.filePath(QStringLiteral("en/") + name));
            QVERIFY2(!a.isNull() && !b.isNull(), qPrintable(name));
            // Windows keep their size in either language (menus and the
            // download window fit their texts).
            if (name.startsWith(QLatin1String("main-")) && name != QLatin1String("main-personal-menu.png")) {
                QCOMPARE(a.size(), QSize(1016, 626));
                QCOMPARE(b.size(), QSize(1016, 626));
            }
            // The English rendering really is another language.
            QVERIFY2(a != b, qPrintable(name));
        }
        // The renderer leaves the process in its language.
        QVERIFY(!DataManager::instance()->english);
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
