#pragma once

#include "app/StartupLoader.h"
#include "ui/WindowDrag.h"

#include <QString>
#include <QWidget>

#include <memory>

class MainWidget;
class QLabel;
class QMovie;
class QPushButton;
class QTimer;

// The start-up form: shows what StartupLoader does (login of a remembered
// user, catalogue and picture downloads, loading, version check) and then
// opens the main window. When the server cannot be reached it offers retry,
// offline mode and quit; a newer program version is downloaded, never run.
class InitForm : public QWidget {
    Q_OBJECT
public:
    explicit InitForm(const QString& user, QWidget* parent = nullptr);
    ~InitForm() override;

    StartupLoader* loader() const { return m_loader; }
    MainWidget* mainWidget() const { return m_main.get(); }
    // Shown on the main window's title (a virtual transmitter stands in for USB).
    void setSimulated(bool simulated) { m_simulated = simulated; }
    // True while the retry / offline / quit choice is shown.
    bool isOfferingChoice() const;
    // Shows or hides the retry / offline / quit choice.
    void showChoice(bool show);
    // Keeps the loader from starting (screenshots of the form alone).
    void holdStart();

public slots:
    void onDownLoadNext(int type);
    void on_closeBtn_clicked();
    void handleTimeout();
    void onInitTimeFun();
    void onRetry();
    void onOffline();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onLoaderFinished(StartupLoader::Outcome outcome);
    void offerNewVersion();
    void openMainWindow();

    QTimer* m_pollTimer;
    bool m_ready = false;
    QString m_user;
    StartupLoader* m_loader;
    std::unique_ptr<MainWidget> m_main;
    bool m_simulated = false;
    QLabel* m_animation;
    QMovie* m_movie = nullptr;
    QLabel* m_status;
    QPushButton* m_closeBtn;
    QWidget* m_choice;
    QPushButton* m_retryBtn;
    QPushButton* m_offlineBtn;
    QPushButton* m_quitBtn;
    WindowDrag m_drag;
};
