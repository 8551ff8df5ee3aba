#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

class GifDownloader;
class QLabel;
class QMovie;
class QPushButton;
class QTimer;

// The modal download window: fetches one or more files into a directory
// and ends accepted when every file arrived whole, rejected (with an error
// tip) when one is missing, and rejected on cancel. The work is done by
// GifDownloader; this class only shows it.
class ShowGifWidget : public QDialog {
    Q_OBJECT
public:
    explicit ShowGifWidget(QWidget* parent = nullptr);

    void setTitle(const QString& text);
    void setDownloadTarget(const QString& directory, const QString& url);
    void setDownloadUrl(const QString& url);
    void setDownloadUrls(const QStringList& urls);

    GifDownloader* downloader() const { return m_downloader; }

public slots:
    void getError(QString text);
    void getCusse(QString text);
    void onDownLoadNext(int num);
    void on_pushButton_clicked();
    void on_closeBtn_clicked();
    void handleTimeout();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showTip(const QString& text);
    void onDownloadsFinished(bool complete);

    GifDownloader* m_downloader;
    QTimer* m_pollTimer;
    QLabel* m_titleLabel;
    QLabel* m_animationLabel;
    QMovie* m_movie;
    QPushButton* m_cancelButton;
    QPushButton* m_closeButton;
    bool m_started = false;
    bool m_rejectWhenShown = false;
    QPoint m_dragStart;
    bool m_dragging = false;
};
