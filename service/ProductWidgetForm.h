#pragma once

#include "net/FeedbackSubmission.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

// The product feedback page: model, versions, category, description,
// contact and attachments (at most 50 MiB together), submitted through
// FeedbackSubmission.
class ProductWidgetForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int MessageMs = 3000;

    explicit ProductWidgetForm(QWidget* parent = nullptr);

    QStringList attachments() const { return m_files; }
    // Adds a file unless the attachments would then exceed the limit (then
    // the tip dialog, and false).
    bool addAttachment(const QString& path);
    FeedbackRequest request() const;
    FeedbackSubmission* submission() const { return m_submission; }
    // The models come from the web service; refilled when the page is shown.
    void reloadModels();

signals:
    // After a submission has ended, posted or not.
    void submissionEnded(bool posted);

public slots:
    void onSaveBtnFun();
    void showAccount(QString account);
    void removeAccount(QString account);
    void onFindFileBtn();
    void currentTextFunction(int index);
    void handleTimeout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showMessage(const QString& text);
    void onSubmissionFinished(const FeedbackSubmission::Outcome& outcome);
    void resetForm();
    void updateFilesButton();

    QComboBox* m_model;
    QLineEdit* m_hardware;
    QLineEdit* m_firmware;
    QLineEdit* m_other;
    QComboBox* m_category;
    QTextEdit* m_description;
    QPushButton* m_attachBtn;
    QComboBox* m_contactMethod;
    QLineEdit* m_contactValue;
    QPushButton* m_saveBtn;
    QLabel* m_inforLabel;
    QComboBox* m_fileCombox;
    QListWidget* m_fileList;
    QPushButton* m_showFiles;
    QLabel* m_sucessLabel;
    QStringList m_files;
    int m_timerId = 0;
    QString m_number; // the day's feedback number of the last submission
    FeedbackSubmission* m_submission;
};
