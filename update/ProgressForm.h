#pragma once

#include "ui/WindowDrag.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QMovie;
class QThread;

namespace Ui {
class ProgressForm;
}

// The modal progress dialog: starts one device worker at construction, shows
// its progress and ends with its outcome. The dialog finishes only once the
// worker's run() has returned: then it sends the operation's end commands,
// closes accepted or rejected and shows the notice. Only the first final
// signal counts; a run that ends without one counts as failed.
class ProgressForm : public QDialog {
    Q_OBJECT
public:
    enum OperationType {
        TransmitterUpdate = 0,
        ReceiverUpdate = 1,
        ReceiverForcedUpdate = 2,
        ModelList = 3,
        ModelExport = 4,
        ImportCheck = 5,
        DeviceInformation = 6,
        ModelImport = 7,
    };
    // Longest wait for a worker already on the link (an arrival's identity
    // query: six steps of one second) before this one starts.
    static constexpr int LinkWaitMs = 7000;

    // Starts the worker of `type`; `text` is the file path of the model
    // export and the import check.
    ProgressForm(QWidget* parent, const QString& title, int type, const QString& text);
    // Runs a worker made by the caller (the dialog takes it over and deletes
    // it once it has finished); nullptr shows the dialog without a run.
    ProgressForm(QWidget* parent, const QString& title, int type, QThread* worker);
    ~ProgressForm() override;

    int type() const { return m_type; }
    bool isWorkerRunning() const;
    // The notice of a failed run whose worker gave no text.
    static QString defaultErrorText(int type);
    // The worker of an operation type (nullptr for an unknown type).
    static QThread* createWorker(int type, const QString& text);

public slots:
    void progressValue(int valuse);
    void getError(QString str);
    void getCusse(QString str);
    void onDealDifferentType(QString str);
    // Escape and the window's close do nothing while the worker runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Outcome { None, Success, Error, Question };

    void setup(const QString& title);
    void startWorker(QThread* worker);
    void record(Outcome outcome, const QString& text);
    void onWorkerFinished();
    void conclude();
    void sendEndCommands();
    void showNotice(const QString& text);

    Ui::ProgressForm* ui;
    int m_type;
    QPointer<QThread> m_worker;
    QMovie* m_movie = nullptr;
    Outcome m_outcome = Outcome::None;
    QString m_text;
    bool m_concluded = false;
    WindowDrag m_drag;
};
