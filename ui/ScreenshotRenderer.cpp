#include "ui/ScreenshotRenderer.h"

#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "device/LinkBusyState.h"
#include "net/ShowGifWidget.h"
#include "service/PersoonlyClassForm.h"
#include "ui/MainWidget.h"
#include "ui/QHomeWidgetForm.h"
#include "ui/ShowToopTipsForm.h"
#include "update/ProgressForm.h"
#include "update/QGifWidgetForm.h"
#include "update/QVideoWidgetForm.h"
#include "update/SelectUpdateForm.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QTranslator>

namespace {
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}
} // namespace

bool ScreenshotRenderer::renderAll() { return render(false) && render(true); }

bool ScreenshotRenderer::save(QWidget* widget, const QString& language, const QString& name) {
    settle();
    const QString dir = m_directory + QLatin1Char('/') + language;
    if (!QDir().mkpath(dir)) {
        m_error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(path, "PNG")) {
        m_error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    m_written << path;
    qDebug() << "screenshot : " << path;
    return true;
}

bool ScreenshotRenderer::render(bool english) {
    const QString language = english ? QStringLiteral("en") : QStringLiteral("zh");
    QTranslator translator;
    if (english && translator.load(QStringLiteral(":/en.qm")))
        QApplication::installTranslator(&translator);

    DataManager* dm = DataManager::instance();
    const bool wasEnglish = dm->english;
    const QList<FaqEntry> faq = dm->faqEntries;
    dm->english = english;
    dm->faqEntries.clear();
    ContentCatalogues::loadFaq(dm);
    // Screenshots never leave a warning behind a dialog.
    const bool warning = dm->networkWarningPending;
    dm->networkWarningPending = false;

    bool ok = true;
    {
        MainWidget main;
        main.setSimulated(!qEnvironmentVariableIsEmpty("KORVEX_SIMULATE"));
        main.show();
        // A transmitter already present is shown at once, with its identity.
        main.homePage()->handleTimeoutDevice();
        LinkBusyState::instance()->waitUntilFree(ProgressForm::LinkWaitMs);
        const char* pages[] = {"home", "devices", "repair", "faq", "product"};
        for (int i = 0; i < 5 && ok; ++i) {
            main.onDealCurretIndex(i);
            ok = save(&main, language, QStringLiteral("main-%1-%2").arg(i).arg(QLatin1String(pages[i])));
        }
        if (ok) {
            main.onDealCurretIndex(0);
            main.personalMenu()->popup(main.mapToGlobal(QPoint(860, 560)));
            settle();
            ok = save(main.personalMenu(), language, QStringLiteral("main-personal-menu"));
            main.personalMenu()->hide();
        }
        PersoonlyClassForm* personal = main.personalCentre();
        const char* personalPages[] = {"profile", "version", "contact"};
        for (int i = 0; i < 3 && ok; ++i) {
            personal->goToPage(i);
            personal->show();
            ok = save(personal, language, QStringLiteral("personal-%1-%2").arg(i).arg(QLatin1String(personalPages[i])));
        }
        personal->hide();

        if (ok) {
            ShowToopTipsForm tip(&main);
            tip.setShowText(QApplication::translate("QHomeWidgetForm", "提示"),
                            QApplication::translate("QHomeWidgetForm", "未检测到联机设备，请将设备连接电脑再试！"),
                            QApplication::translate("QHomeWidgetForm", "确定"));
            tip.show();
            ok = save(&tip, language, QStringLiteral("dialog-tip-one-button"));
            tip.hide();
        }
        if (ok) {
            ShowToopTipsForm tip(&main);
            tip.setShowText(QApplication::translate("UpdateWidgetForm", "提示"),
                            QApplication::translate("UpdateWidgetForm", "升级固件会重写模型数据，请先备份模型数据再操作!"),
                            QApplication::translate("UpdateWidgetForm", "去更新"),
                            QApplication::translate("UpdateWidgetForm", "去备份"));
            tip.show();
            ok = save(&tip, language, QStringLiteral("dialog-tip-two-buttons"));
            tip.hide();
        }
        if (ok) {
            ProgressForm progress(&main, QApplication::translate("UpdateWidgetForm", "发射机更新中..."),
                                  ProgressForm::TransmitterUpdate, static_cast<QThread*>(nullptr));
            progress.progressValue(42);
            progress.show();
            ok = save(&progress, language, QStringLiteral("dialog-progress"));
            progress.hide();
        }
        if (ok) {
            ShowGifWidget download(&main);
            download.setTitle(QApplication::translate("SelectUpdateForm", "下载文件中"));
            ok = save(&download, language, QStringLiteral("dialog-download"));
        }
        if (ok) {
            // A sample release list when no catalogue is loaded.
            const DataStore saved = *dm;
            if (dm->currentTransmitterImages.isEmpty()) {
                DirectDeviceEntry demo;
                demo.name = QStringLiteral("KX-8");
                demo.bin = QStringList{QStringLiteral("KX-8_V1.1.0.bin"), QStringLiteral("KX-8_V1.0.3.bin")};
                demo.falsh = QStringList{QString(), QString()};
                demo.tips = QStringList{QApplication::translate("ScreenshotRenderer", "V1.1.0：新增模型复制功能。"),
                                        QString()};
                demo.down = demo.help = demo.falsh;
                dm->directDevices = {demo};
                dm->currentDeviceName = demo.name;
                dm->currentTransmitterImages = demo.bin;
            }
            SelectUpdateForm select(&main);
            select.setMode(SelectUpdateForm::TransmitterRelease);
            select.show();
            ok = save(&select, language, QStringLiteral("dialog-select-update"));
            select.hide();
            static_cast<DataStore&>(*dm) = saved;
        }
        if (ok) {
            QGifWidgetForm gif(QStringLiteral(":/Img/lastPhono.gif"), &main);
            gif.show();
            ok = save(&gif, language, QStringLiteral("dialog-help-animation"));
            gif.hide();
        }
        if (ok) {
            QVideoWidgetForm video(QString(), &main);
            video.show();
            ok = save(&video, language, QStringLiteral("dialog-help-video"));
            video.hide();
        }
    }

    dm->english = wasEnglish;
    dm->faqEntries = faq;
    dm->networkWarningPending = warning;
    if (english)
        QApplication::removeTranslator(&translator);
    return ok;
}
