#pragma once

#include "device/DeviceHotPlug.h"
#include "ui/TransmitterOutline.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class ShowToopTipsForm;
class QUrl;

namespace Ui {
class QHomeWidgetForm;
}

// The home page: the slide show, the news text, the device and video links
// of the promotion catalogue, and the transmitter's presence. The page shows
// what the hot-plug core reports: the attached model's picture on the device
// button, and a notice when the cable is pulled.
class QHomeWidgetForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlideIntervalMs = 500;
    static constexpr int SlideTicks = 7; // the slide changes every 7 ticks
    static constexpr int DevicePictureWidth = TransmitterOutline::Width;
    static constexpr int DevicePictureHeight = TransmitterOutline::Height;

    explicit QHomeWidgetForm(QWidget* parent = nullptr);
    ~QHomeWidgetForm() override;

    // True with a transmitter attached; otherwise asks for the home page,
    // shows the "no device" tip modally and returns false.
    bool isDeviceConnected();

    DeviceHotPlug* hotPlug() const { return m_hotPlug; }
    int slideIndex() const { return m_slideIndex; }
    // The picture file of the slide shown as background (empty: none yet).
    QString slideFile() const { return m_slideFile; }
    bool slideShowRunning() const { return m_slideTimer.isActive(); }

    // Process-wide slide counter that paces the slide show.
    static int slideCounter;

    bool deviceAttached = false;

signals:
    void onSetCurrentIndex(int index);
    void onInitDeviceBtn(QString file, QString expor, QString impor);

public slots:
    void onSendMessagebox();
    void onSendVideobox();
    void onBtnBottomFunction();
    void onTurnLeftBtn();
    void onTurnHttpBtn();
    void onTurnRightBtn();
    void handleTimeout();
    void onDealHomeBtn();
    void handleTimeoutDevice();
    // Starts watching for the transmitter (done after the page's first paint).
    void startDetection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
#ifdef _WIN32
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
#endif

private:
    void buildLinkButtons();
    void showSlide();
    void showDevice(const QStringList& model);
    void showNoDevice();
    void onDeviceRemoved(DeviceHotPlug::RemovalNotice notice);
    void showTip(const QString& text);
    void retranslate();
    // Opens a catalogue link: http and https addresses only, through the desktop.
    static bool openLink(const QString& link);

    Ui::QHomeWidgetForm* ui;
    ShowToopTipsForm* tip();

    ShowToopTipsForm* m_tip = nullptr;
    DeviceHotPlug* m_hotPlug;
    bool m_detectionStarted = false;
    QTimer m_slideTimer;
    int m_slideIndex = 0;
    QString m_slideFile;
    QPixmap m_slide;       // the slide as loaded
    QPixmap m_slideScaled; // scaled to the page
    QHash<QString, QPixmap> m_slideCache;
};
