/*
 * Writes screenshots of the main window, its pages, the dialogs, the model-transfer windows and
 * the start windows, first in Chinese and then in English. Every grab goes through save, and each
 * step runs only while the shared ok flag is still true, so the first failure stops the rest of
 * that language and leaves its message in m_error. DataManager fields that a step changes, such as
 * language, FAQ, warning flag, model list and device, are copied before the step and written back
 * afterwards, including after a failure.
 */
#include "ui/ScreenshotRenderer.h"

#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "device/DeviceHotPlug.h"
#include "device/LinkBusyState.h"
#include "data/IniCatalogue.h"
#include "model/InputShowListForm.h"
#include "model/InputWidgetForm.h"
#include "model/OutPutWidgetForm.h"
#include "net/ShowGifWidget.h"
#include "service/PersoonlyClassForm.h"
#include "service/ShowWidgetForm.h"
#include "ui/InforForm.h"
#include "ui/InitForm.h"
#include "ui/QLoginForm.h"
#include "service/RepairWidgetForm.h"
#include "service/ReportWidgetForm.h"
#include "service/SelectProductForm.h"
#include "ui/MainWidget.h"
#include "ui/OffineForm.h"
#include "ui/OnLineForm.h"
#include "ui/QHomeWidgetForm.h"
#include "ui/ShowToopTipsForm.h"
#include "update/ProgressForm.h"
#include "update/QGifWidgetForm.h"
#include "update/HelpVideoWindow.h"
#include "update/SelectUpdateForm.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QAbstractButton>
#include <QStackedWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTranslator>

#include <memory>

namespace {
// Runs three event-loop passes so that pending layout, show and paint events are handled before a
// widget is grabbed. It is called by save and again after the menu popup.
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}
} // namespace

// The && short-circuits, so the English pass is skipped when the Chinese pass fails.
bool ScreenshotRenderer::renderAll() { return render(false) && render(true); }

bool ScreenshotRenderer::save(QWidget* widget, const QString& language, const QString& name) {
    settle();
    const QString dir = m_directory + QLatin1Char('/') + language;
    // mkpath also succeeds when the directory already exists, so a second run writes into the same
    // folders and replaces files of the same name.
    if (!QDir().mkpath(dir)) {
        m_error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // grab() renders only this widget and its children into a pixmap, so a dialog's grab does not
    // include the window behind it.
    if (!widget->grab().save(path, "PNG")) {
        m_error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    // Paths are added in the order written, and only for grabs that were saved.
    m_written << path;
    qDebug() << "screenshot : " << path;
    return true;
}

// Replaces four DataManager fields with sample data, grabs the offline model pages, the mapping
// window and the device-search window, then writes the saved values back. The restore runs whether
// ok is true or false.
bool ScreenshotRenderer::renderModelTransfer(QWidget* parent, const QString& language) {
    DataManager* dm = DataManager::instance();
    const QList<ModelListEntry> list = dm->modelList;
    const int capacity = dm->modelCapacity;
    const QStringList fileNames = dm->importFileNames;
    const QString device = dm->currentDeviceName;
    dm->modelList.clear();
    const char* samples[] = {"F3A Extra", "Glider 2", "Heli 450", "Trainer", "Racer X"};
    // Builds 25 entries that cycle through the five sample names. For example, i = 7 gives
    // samples[2] and the number 8, so the entry is "Heli 450 8". nameBytes holds the Latin-1 bytes
    // and name is rebuilt from them.
    for (int i = 0; i < 25; ++i) {
        ModelListEntry e;
        e.slot = i;
        e.used = 1;
        e.nameBytes = QStringLiteral("%1 %2").arg(QLatin1String(samples[i % 5])).arg(i + 1).toLatin1();
        e.name = QString::fromLatin1(e.nameBytes);
        dm->modelList << e;
    }
    // A capacity of 30 against 25 used slots leaves five free slots in the sample.
    dm->modelCapacity = 30;
    dm->importFileNames = QStringList{QStringLiteral("F3A Extra 1"), QStringLiteral("Glider 2"), QStringLiteral("Heli 450")};
    dm->currentDeviceName = QStringLiteral("KX-8");

    bool ok = true;
    {
        OffineForm offline(parent);
        offline.show();
        const char* pages[] = {"start", "export-start", "import-start", "export-list", "import-list"};
        // Stack index i goes with pages[i], so i = 3 is saved as "models-3-export-list".
        for (int i = 0; i < 5 && ok; ++i) {
            offline.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->setCurrentIndex(i);
            if (i == 3) {
                // The export list is rebuilt from the sample modelList before checkBox02 is
                // ticked.
                offline.outputListPage()->refreshList();
                // Ticked as a user does, so the page's own state follows.
                offline.outputListPage()->findChild<QAbstractButton*>(QStringLiteral("checkBox02"))->click();
            }
            if (i == 4)
                offline.inputListPage()->refreshList();
            ok = save(&offline, language, QStringLiteral("models-%1-%2").arg(i).arg(QLatin1String(pages[i])));
        }
    }
    if (ok) {
        InputWidgetForm mapping(parent);
        mapping.show();
        ok = save(&mapping, language, QStringLiteral("models-mapping"));
    }
    if (ok) {
        OnLineForm online(parent, QStringLiteral("/nonexistent"));
        online.show();
        ok = save(&online, language, QStringLiteral("offline-device-search"));
        if (ok) {
            // Emits the refusal signal with the access advice for a device that cannot be opened,
            // so the second grab shows the window in that state.
            emit online.hotPlug()->openRefused(DeviceHotPlug::accessAdvice(QStringLiteral("KX-12"),
                                                                          QStringLiteral("/dev/hidraw3")));
            ok = save(&online, language, QStringLiteral("offline-device-unopenable"));
        }
        // Closes the dialog with a Rejected result before it goes out of scope.
        online.done(QDialog::Rejected);
    }
    dm->modelList = list;
    dm->modelCapacity = capacity;
    dm->importFileNames = fileNames;
    dm->currentDeviceName = device;
    return ok;
}

// The translator is installed only for English, and only if the resource loads. If loading fails,
// the English folder gets the source texts while dm->english is still true.
bool ScreenshotRenderer::render(bool english) {
    const QString language = english ? QStringLiteral("en") : QStringLiteral("zh");
    QTranslator translator;
    if (english && translator.load(QStringLiteral(":/en.qm")))
        QApplication::installTranslator(&translator);

    DataManager* dm = DataManager::instance();
    const bool wasEnglish = dm->english;
    const QList<FaqEntry> faq = dm->faqEntries;
    dm->english = english;
    // The FAQ is emptied and then reloaded, so the FAQ page shows the entries for the language
    // being rendered. The saved list is put back at the end.
    dm->faqEntries.clear();
    ContentCatalogues::loadFaq(dm);
    // Screenshots never leave a warning behind a dialog.
    const bool warning = dm->networkWarningPending;
    dm->networkWarningPending = false;

    bool ok = true;
    {
        MainWidget main;
        // Simulation is switched on when KORVEX_SIMULATE is set to a non-empty value.
        main.setSimulated(!qEnvironmentVariableIsEmpty("KORVEX_SIMULATE"));
        main.show();
        // A transmitter already present is shown at once, with its identity.
        main.homePage()->handleTimeoutDevice();
        // The wait result is ignored, so the pages are grabbed even if the link is still busy
        // after LinkWaitMs.
        LinkBusyState::instance()->waitUntilFree(ProgressForm::LinkWaitMs);
        const char* pages[] = {"home", "devices", "repair", "faq", "product"};
        for (int i = 0; i < 5 && ok; ++i) {
            // Each index switches the main page before its grab, giving main-0-home through
            // main-4-product.
            main.onDealCurretIndex(i);
            ok = save(&main, language, QStringLiteral("main-%1-%2").arg(i).arg(QLatin1String(pages[i])));
        }
        // The repair page: the whole declaration form (taller than the
        // page, so its scroll content), a validation message and the look-up tab.
        RepairWidgetForm* repair = main.findChild<RepairWidgetForm*>();
        // When no RepairWidgetForm is found, the repair grabs and the product-limit dialog are
        // skipped without setting ok to false.
        if (ok && repair) {
            main.onDealCurretIndex(2);
            ReportWidgetForm* report = repair->reportPage();
            report->onCommitBtnFun(); // an empty form: its first message shows
            auto* scroll = report->findChild<QScrollArea*>();
            // The scroll area's content widget is grabbed instead of the viewport, so the file
            // holds the whole form even though it is taller than the page.
            ok = save(scroll->widget(), language, QStringLiteral("repair-declaration-form"));
            if (ok) {
                // pushButton02 switches to the look-up tab for the grab, and pushButton01 switches
                // back so the page returns to the declaration form.
                repair->findChild<QPushButton*>(QStringLiteral("pushButton02"))->click();
                ok = save(&main, language, QStringLiteral("main-2-repair-lookup"));
                repair->findChild<QPushButton*>(QStringLiteral("pushButton01"))->click();
            }
            report->contactForm()->handleTimeout();
        }
        if (ok && repair) {
            ShowToopTipsForm tip(&main);
            tip.setShowText(QApplication::translate("ReportWidgetForm", "提示"),
                            QApplication::translate("ReportWidgetForm", "仅支持添加10个产品，更多产品请再次申报或联系客服!"),
                            QApplication::translate("ReportWidgetForm", "确定"));
            tip.show();
            ok = save(&tip, language, QStringLiteral("dialog-repair-product-limit"));
            tip.hide();
        }
        if (ok) {
            main.onDealCurretIndex(0);
            // The menu pops up at a fixed point in main-window coordinates, and settle lets it
            // appear before its own widget is grabbed.
            main.personalMenu()->popup(main.mapToGlobal(QPoint(860, 560)));
            settle();
            ok = save(main.personalMenu(), language, QStringLiteral("main-personal-menu"));
            main.personalMenu()->hide();
        }
        PersoonlyClassForm* personal = main.personalCentre();
        const char* personalPages[] = {"profile", "version", "contact"};
        // Each personal-centre page is selected before the widget is shown and grabbed. The widget
        // is hidden afterwards even when a save failed.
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
            // A value of 42 shows the bar part-way through. The form gets no worker thread.
            progress.progressValue(42);
            progress.show();
            ok = save(&progress, language, QStringLiteral("dialog-progress"));
            progress.hide();
        }
        if (ok)
            ok = renderModelTransfer(&main, language);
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
                // falsh, down and help each get one empty entry per bin file, so all the lists are
                // as long as bin. Only the first release has a tip.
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
            QString error;
            // If the video window cannot be created, its error text goes to m_error and the
            // language pass stops there.
            const std::unique_ptr<QDialog> video(HelpVideoWindow::create(QString(), &main, &error));
            if (video) {
                video->show();
                ok = save(video.get(), language, QStringLiteral("dialog-help-video"));
                video->hide();
            } else {
                ok = false;
                m_error = error;
            }
        }
    }

    // The start windows are rendered only after the main window has been destroyed at the end of
    // the scope above.
    if (ok)
        ok = renderStartWindows(language);

    // The language, FAQ and warning flag are written back on every path, including after a
    // failure.
    dm->english = wasEnglish;
    dm->faqEntries = faq;
    dm->networkWarningPending = warning;
    if (english)
        QApplication::removeTranslator(&translator);
    return ok;
}

// Returns at the first failed save. Each window lives in its own scope, so it is destroyed before
// the next one is built.
bool ScreenshotRenderer::renderStartWindows(const QString& language) {
    {
        QLoginForm login;
        // The privacy dialog of a first start is rendered on its own below.
        login.skipPrivacyPrompt();
        login.show();
        if (!save(&login, language, QStringLiteral("login")))
            return false;
        login.hide();
    }
    {
        InforForm privacy;
        DataManager* dm = DataManager::instance();
        // The privacy texts come from the login catalogue under fileDirectory, keys Tips01/string
        // and Tips02/string.
        const IniCatalogue texts(dm->fileDirectory + ContentCatalogues::loginFileName(dm));
        privacy.setTexts(texts.text(QStringLiteral("Tips01/string")), texts.text(QStringLiteral("Tips02/string")));
        privacy.show();
        if (!save(&privacy, language, QStringLiteral("login-privacy")))
            return false;
    }
    {
        InitForm init{QString()};
        // holdStart is called before show. The same window is grabbed twice: first as it is, then
        // after showChoice(true) as startup-unreachable.
        init.holdStart();
        init.show();
        if (!save(&init, language, QStringLiteral("startup")))
            return false;
        init.showChoice(true);
        if (!save(&init, language, QStringLiteral("startup-unreachable")))
            return false;
    }
    {
        ShowWidgetForm change(ShowWidgetForm::Mobile);
        change.show();
        if (!save(&change, language, QStringLiteral("personal-change-mobile")))
            return false;
    }
    return true;
}
