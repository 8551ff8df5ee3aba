#pragma once

#include "ui/WindowDrag.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class DeviceHotPlug;
class OffineForm;

namespace Ui {
class OnLineForm;
}

// The offline mode's device window: looks for a known transmitter every
// second (by the product-ID list installed with the program), shows its
// picture, checks every half second by enumeration that it is still there
// and opens the offline model-data window. Both checks rest while a worker
// has the link; a transmitter pulled meanwhile is noticed after the worker
// has reported it, and only then is the link closed.
class OnLineForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int SearchIntervalMs = 1000;
    static constexpr int PresenceIntervalMs = 500;
    static constexpr const char* ListFileName = "Product_ID_List._Sendor.csv";

    // listPath empty: the installed list (installedListPath()).
    explicit OnLineForm(QWidget* parent = nullptr, const QString& listPath = QString());
    ~OnLineForm() override;

    // Where the installed list is looked for, in order: the program's folder
    // with "/System/language/", the program's folder, and
    // "../share/korvex-assistant/" beside it (the installed layout).
    static QStringList listCandidates();
    // The first candidate that exists (empty when none does).
    static QString installedListPath();

    // The language of the window's own texts (set before exec).
    void setEnglish(bool english);
    const QList<QStringList>& rows() const { return m_rows; }
    bool english() const { return m_english; }
    bool isHoldingDevice() const;
    bool isSearching() const { return m_searchTimer.isActive(); }
    OffineForm* offlineForm() const { return m_offline; }
    // Why the transmitter on the bus cannot be opened (empty when none is refused).
    QString refusal() const { return m_refusal; }
    DeviceHotPlug* hotPlug() const { return m_hotPlug; }

public slots:
    void deviceTimeout();
    void handleTimeoutDevice();
    void onMangeBtnFun();
    void onMiniBtnFunction();
    void onCanselBtnFunction();
    void on_lineBtn_clicked();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void readList(const QString& path);
    void makeHotPlug();
    void onArrived(const QStringList& model);
    void onRemoved();
    void onRefused(const QString& reason);
    void showSearching();
    void retranslate();

    Ui::OnLineForm* ui;
    QList<QStringList> m_rows; // name, VID, PID and the other columns of each transmitter row
    QString m_vid;
    QString m_pid;
    QTimer m_searchTimer;
    QTimer m_deviceTimer;
    DeviceHotPlug* m_hotPlug = nullptr;
    QPointer<OffineForm> m_offline;
    bool m_english = false;
    QString m_refusal; // shown while a present transmitter cannot be opened
    WindowDrag m_drag;
};
