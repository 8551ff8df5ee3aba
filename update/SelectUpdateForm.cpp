/*
 * Builds the frameless, modal release picker: a tree of releases from DataManager, a notes pane,
 * and buttons to confirm, cancel, save the manual and open help. setMode fills the tree; a click
 * calls selectItem, which asks DeviceCatalogue to select that release in DataManager and sets
 * m_selected. m_selected gates confirm, manual and help. Files arrive through a modal
 * ShowGifWidget download. Help then opens by kind: PDF through ProcessLauncher, video through
 * HelpVideoWindow, animation through QGifWidgetForm.
 */
#include "update/SelectUpdateForm.h"

#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"
#include "net/SafeFileName.h"
#include "net/ShowGifWidget.h"
#include "ui/ProcessLauncher.h"
#include "ui/ShowToopTipsForm.h"
#include "update/HelpFile.h"
#include "update/QGifWidgetForm.h"
#include "update/HelpVideoWindow.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// A function-local static, created on first use and shared by every instance; while it is empty,
// the standard folder dialog is used.
SelectUpdateForm::FolderAsker& folderAsker() {
    static SelectUpdateForm::FolderAsker asker;
    return asker;
}

QWidget* mainWindow(QWidget* fallback) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MainWidget") && w->isVisible())
            return w;
    return fallback;
}
} // namespace

// The QPointer is null outside a download, because download() deletes its window.
ShowGifWidget* SelectUpdateForm::runningDownload() const { return m_download.data(); }

void SelectUpdateForm::setFolderAsker(FolderAsker asker) { folderAsker() = std::move(asker); }

SelectUpdateForm::SelectUpdateForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectUpdateForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    resize(640, 420);

    m_header = new QLabel(tr("固件列表"), this);
    m_header->setObjectName(QStringLiteral("headerLabel"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("onlineTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    auto* notesTitle = new QLabel(tr("更新说明"), this);
    notesTitle->setObjectName(QStringLiteral("notesLabel"));
    m_notes = new QTextBrowser(this);
    m_notes->setObjectName(QStringLiteral("tipsText"));
    m_sure = new QPushButton(tr("确定更新"), this);
    m_sure->setObjectName(QStringLiteral("sureBtn"));
    m_exit = new QPushButton(tr("取消更新"), this);
    m_exit->setObjectName(QStringLiteral("exitBtn"));
    m_down = new QPushButton(tr("下载说明书"), this);
    m_down->setObjectName(QStringLiteral("downBtn"));
    m_help = new QPushButton(tr(" 更新帮助"), this);
    m_help->setObjectName(QStringLiteral("helpBtn"));

    auto* left = new QVBoxLayout;
    left->addWidget(m_header);
    left->addWidget(m_tree, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(notesTitle);
    right->addWidget(m_notes, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_down);
    buttons->addWidget(m_help);
    buttons->addStretch(1);
    buttons->addWidget(m_sure);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    connect(m_sure, &QPushButton::clicked, this, &SelectUpdateForm::sureBtn);
    connect(m_exit, &QPushButton::clicked, this, &SelectUpdateForm::exitBtn);
    connect(m_help, &QPushButton::clicked, this, &SelectUpdateForm::helpBtn);
    connect(m_down, &QPushButton::clicked, this, &SelectUpdateForm::downBtn);
    // Bound to a single click, not a double click, despite the slot's name.
    connect(m_tree, &QTreeWidget::clicked, this, &SelectUpdateForm::OnlineTreeViewDoubleClick);
    // With empty tips, only the three fixed notes show.
    showNotes(QString());
}

void SelectUpdateForm::setMode(int mode) {
    DataManager* dm = DataManager::instance();
    m_mode = mode;
    // Clears the previous selection so confirm, manual and help stay blocked until a release of
    // this mode is picked.
    m_selected = false;
    m_header->setText(tr("固件列表") + QLatin1Char(' ') + dm->currentDeviceName);
    m_tree->clear();
    showNotes(QString());
    if (mode == TransmitterRelease) {
        for (const QString& image : dm->currentTransmitterImages) {
            auto* item = new QTreeWidgetItem(m_tree, {DeviceCatalogue::releaseDisplayName(image)});
            // The raw image string is kept in ReleaseRole; selectItem ignores items without it.
            item->setData(0, ReleaseRole, image);
        }
        if (m_tree->topLevelItemCount() > 0) {
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
            // Preselecting the first transmitter release lets confirm work at once; receiver modes
            // start with nothing selected.
            selectItem(m_tree->topLevelItem(0));
        }
        return;
    }
    // A bound receiver takes only releases of its own model; the forced
    // update (no receiver identified) lets the user name the model.
    for (const IndirectDeviceEntry& e : dm->indirectDevices) {
        // ReceiverRelease lists only the entry named rxModelName; ForcedReceiverRelease lists
        // every entry.
        if (mode == ReceiverRelease && e.name != dm->rxModelName)
            continue;
        auto* parent = new QTreeWidgetItem(m_tree, {e.name});
        // Model parents cannot be selected and carry no ReleaseRole, so selectItem returns on
        // them.
        parent->setFlags(parent->flags() & ~Qt::ItemIsSelectable);
        for (const QString& image : e.bin) {
            auto* child = new QTreeWidgetItem(parent, {DeviceCatalogue::releaseDisplayName(image)});
            child->setData(0, DeviceRole, e.name);
            child->setData(0, ReleaseRole, image);
        }
        parent->setExpanded(true);
    }
}

void SelectUpdateForm::selectItem(QTreeWidgetItem* item) {
    // Returning early leaves m_selected as it was.
    if (!item || item->data(0, ReleaseRole).toString().isEmpty())
        return;
    DataManager* dm = DataManager::instance();
    // The catalogue receives the shown display text, not the ReleaseRole value.
    const QString text = item->text(0);
    qDebug() << "the OnlineTreeViewDoubleClick : " << text;
    bool ok;
    if (m_mode == TransmitterRelease)
        ok = DeviceCatalogue::selectTransmitterRelease(dm, text);
    else
        ok = DeviceCatalogue::selectReceiverRelease(dm, item->data(0, DeviceRole).toString(), text);
    // A failed selection clears m_selected and resets the notes to the fixed lines.
    m_selected = ok;
    showNotes(ok ? dm->presentedTips : QString());
}

void SelectUpdateForm::OnlineTreeViewDoubleClick(QModelIndex index) {
    if (!index.isValid())
        return;
    QTreeWidgetItem* item = nullptr;
    // The tree has two levels, so a child index is resolved through its top-level parent's row.
    if (index.parent().isValid()) {
        if (QTreeWidgetItem* parent = m_tree->topLevelItem(index.parent().row()))
            item = parent->child(index.row());
    } else {
        item = m_tree->topLevelItem(index.row());
    }
    selectItem(item);
}

void SelectUpdateForm::showNotes(const QString& tips) {
    QStringList lines{tr("1. 更新前请确认设备硬件是否兼容此版本。"),
                      tr("2. 更新前请先备份模型数据，防止更新出错造成模型数据损失。"),
                      tr("3. 建议更新前先下载详细的软件版本更新记录查看后再确定更新。")};
    // A blank line separates the release's own tips from the fixed notes.
    if (!tips.isEmpty())
        lines << QString() << tips;
    m_notes->setPlainText(lines.join(QLatin1Char('\n')));
}

void SelectUpdateForm::notice(const QString& text) { ShowToopTipsForm::ask(this, tr("提示"), text, tr("确定")); }

void SelectUpdateForm::sureBtn() {
    DataManager* dm = DataManager::instance();
    if (!m_selected) {
        notice(tr("请先选择固件..."));
        return;
    }
    // A second confirmation is asked only when tips exist and export is allowed; declining or
    // closing it returns without accepting.
    if (!dm->presentedTips.isEmpty() && dm->exportAllowed) {
        bool closed = false;
        const int r = ShowToopTipsForm::ask(this, tr("提示"), dm->presentedTips, tr("确定"), tr("取消"), &closed);
        if (r != QDialog::Accepted || closed)
            return;
    }
    accept();
}

void SelectUpdateForm::exitBtn() { reject(); }

bool SelectUpdateForm::download(const QString& directory, const QString& url) {
    // The window is parented to the visible main window, falling back to this dialog.
    auto* window = new ShowGifWidget(mainWindow(this));
    // Storing the window lets runningDownload report it while exec blocks; the delete afterwards
    // nulls the QPointer.
    m_download = window;
    window->setTitle(tr("下载文件中"));
    window->setDownloadTarget(directory, url);
    const bool ok = window->exec() == QDialog::Accepted;
    delete window;
    return ok;
}

void SelectUpdateForm::downBtn() {
    if (!m_selected) {
        notice(tr("请先选择固件..."));
        return;
    }
    const QString url = DataManager::instance()->presentedDown;
    const QString name = SafeFileName::lastSegment(url);
    // An empty URL or unsafe name means there is no manual to save.
    if (url.isEmpty() || !SafeFileName::isSafe(name)) {
        notice(tr("此版本没有说明书"));
        return;
    }
    const QString title = tr("选择保存路径");
    // A replaced asker takes precedence over the standard dialog, which starts in the home folder.
    const QString folder = folderAsker() ? folderAsker()(this, title)
                                         : QFileDialog::getExistingDirectory(this, title, QDir::homePath());
    qDebug() << "path=" << folder;
    if (folder.isEmpty())
        return;
    // The file keeps its own name inside the chosen folder.
    const QString directory = QDir(folder).absolutePath() + QLatin1Char('/');
    if (download(directory, url))
        notice(tr("说明书已保存到：%1").arg(QDir::toNativeSeparators(directory + name)));
}

void SelectUpdateForm::helpBtn() {
    if (!m_selected) {
        notice(tr("请先选择固件..."));
        return;
    }
    DataManager* dm = DataManager::instance();
    const QString url = dm->presentedHelp;
    const QString name = SafeFileName::lastSegment(url);
    if (url.isEmpty()) {
        notice(tr("此版本没有更新帮助"));
        return;
    }
    const HelpFile::Kind kind = HelpFile::kindOf(name);
    // Unsupported kinds and unsafe names are refused before any download starts.
    if (kind == HelpFile::Unsupported || !SafeFileName::isSafe(name)) {
        qDebug() << "help file refused" << name;
        notice(tr("不支持的帮助文件：%1").arg(name));
        return;
    }
    // Help files go to the data tree's file folder, not to a folder the user picks.
    if (!download(dm->fileDirectory, url))
        return;
    const QString path = SafeFileName::join(dm->fileDirectory, name);
    switch (kind) {
    case HelpFile::Pdf:
        ProcessLauncher::instance()->openUrl(QUrl::fromLocalFile(path));
        break;
    case HelpFile::Video: {
        // unique_ptr deletes the player window after exec; a null result means no player window
        // could be created.
        const std::unique_ptr<QDialog> video(HelpVideoWindow::create(path, mainWindow(this)));
        if (video)
            video->exec();
        else
            notice(tr("无法打开视频播放器，请重新安装本程序。"));
        break;
    }
    case HelpFile::Animation: {
        // A stack dialog, destroyed when this case ends.
        QGifWidgetForm gif(path, this);
        gif.exec();
        break;
    }
    // Not reached, because unsupported kinds returned earlier; it keeps the switch complete.
    case HelpFile::Unsupported:
        break;
    }
}

// Press, move and release feed WindowDrag first, then the base handler.
void SelectUpdateForm::mousePressEvent(QMouseEvent* event) {
    m_drag.press(event);
    QDialog::mousePressEvent(event);
}
void SelectUpdateForm::mouseMoveEvent(QMouseEvent* event) {
    m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}
void SelectUpdateForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QDialog::mouseReleaseEvent(event);
}
