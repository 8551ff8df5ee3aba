#pragma once

#include "ui/WindowDrag.h"

#include <QDialog>
#include <QModelIndex>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class ShowGifWidget;

// The release dialog: the user picks one firmware release of the device
// catalogue, reads its notes, saves its manual or opens its help file.
class SelectUpdateForm : public QDialog {
    Q_OBJECT
public:
    enum Mode { TransmitterRelease = 0, ReceiverRelease = 1, ForcedReceiverRelease = 2 };
    enum ItemRole { DeviceRole = Qt::UserRole + 1, ReleaseRole };

    explicit SelectUpdateForm(QWidget* parent = nullptr);

    // Refills the tree for a mode (and preselects the first transmitter release in mode 0).
    void setMode(int mode);
    int mode() const { return m_mode; }
    bool hasSelection() const { return m_selected; }
    QTreeWidget* tree() const { return m_tree; }
    // The download window of the running manual or help download, if any.
    ShowGifWidget* runningDownload() const;

    // Asks for the folder the manual goes to (tests replace it).
    using FolderAsker = std::function<QString(QWidget* parent, const QString& title)>;
    static void setFolderAsker(FolderAsker asker);

public slots:
    void sureBtn();
    void exitBtn();
    void helpBtn();
    void downBtn();
    void OnlineTreeViewDoubleClick(QModelIndex index);

private:
    void selectItem(QTreeWidgetItem* item);
    void showNotes(const QString& tips);
    void notice(const QString& text);
    // Runs the download window; true when every file arrived.
    bool download(const QString& directory, const QString& url);

    QLabel* m_header;
    QTreeWidget* m_tree;
    QTextBrowser* m_notes;
    QPushButton* m_sure;
    QPushButton* m_exit;
    QPushButton* m_down;
    QPushButton* m_help;
    QPointer<ShowGifWidget> m_download;
    int m_mode = TransmitterRelease;
    bool m_selected = false;
    WindowDrag m_drag;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
