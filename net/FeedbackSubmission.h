#pragma once

#include "net/FeedbackRequest.h"

#include <QDate>
#include <QObject>
#include <QString>

// Submits product feedback: draws the day's feedback number, uploads the
// attachments into a folder named from the user id and that number, and
// posts the feedback to the web service. An upload that fails ends the
// submission before the post, so no feedback loses a file silently.
class FeedbackSubmission : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool posted = false;
        QString message; // shown to the user on failure
        QString number;  // the day's feedback number drawn
        QString addresses;
    };

    explicit FeedbackSubmission(QObject* parent = nullptr);

    // Starts on the after-sales worker; false while one is running.
    bool start(const FeedbackRequest& request);
    bool isRunning() const { return m_running; }

    // The blocking steps, on the calling thread.
    static Outcome perform(const FeedbackRequest& request, const QDate& day = QDate::currentDate());

signals:
    void finished(const FeedbackSubmission::Outcome& outcome);

private:
    bool m_running = false;
};
