/*
 * perform blocks through drawing the day number, uploading every attachment and posting the query;
 * start hands perform to ServiceWorker and reports its Outcome through finished.
 */
#include "net/FeedbackSubmission.h"

#include "net/AttachmentList.h"
#include "net/DayNumber.h"
#include "net/ServiceWorker.h"
#include "net/WebService.h"
#include "net/ZeptFtpTools.h"

#include <QCoreApplication>
#include <QDebug>

FeedbackSubmission::FeedbackSubmission(QObject* parent) : QObject(parent) {}

FeedbackSubmission::Outcome FeedbackSubmission::perform(const FeedbackRequest& request, const QDate& day) {
    Outcome out;
    // The failure text is the default and is cleared only after a successful post, so every early
    // return reports failure.
    out.message = QCoreApplication::translate("FeedbackSubmission", "提交失败，请稍后再试!");
    out.number = DayNumber::draw(day);
    if (out.number.isEmpty()) {
        qDebug() << "feedback : no day number";
        return out;
    }
    if (!request.attachments.isEmpty()) {
        // Named from the server's user id and the number, never from typed text.
        const QString folder = QStringLiteral("6Feedback/attachment/") +
                               AttachmentList::folderName(request.userId + out.number);
        ZeptFtpTools ftp; // an object of this thread, not the interface's singleton
        for (const QString& file : request.attachments) {
            const QString path = ftp.uploadFile(ZeptFtpTools::extensionOf(file), folder, file);
            if (path.isEmpty()) {
                qDebug() << "feedback : upload failed" << AttachmentList::fileName(file);
                return out;
            }
            // Each uploaded path gets three leading blanks, so two files give "   p1   p2", the
            // value sent as newfile.
            out.addresses += QStringLiteral("   ") + path;
        }
    }
    out.posted = WebService::postFeedback(request.query(out.addresses));
    if (out.posted)
        out.message.clear();
    return out;
}

bool FeedbackSubmission::start(const FeedbackRequest& request) {
    if (m_running)
        return false;
    // Set before the work starts and cleared only in the result callback, so a second start in
    // between returns false.
    m_running = true;
    // The request is captured by value, so the caller's object need not outlive the work.
    ServiceWorker::run<Outcome>(
        this, [request] { return perform(request); },
        [this](Outcome o) {
            m_running = false;
            emit finished(o);
        });
    return true;
}
