/*
 * Runs a repair request's blocking steps and hands the result back. start refuses a second
 * submission while one runs, runs perform on the after-sales worker, and delivers the Outcome to
 * complete on the application's thread. complete clears the running flag, asks the Sms object for
 * the query-code text only when every row was stored, and emits finished. perform goes in a fixed
 * order: a query code that no stored request uses, then every attachment upload, then one row per
 * product and a count of the stored rows, and only then the mail. Each early return leaves stored
 * false and the generic failure message in the Outcome.
 */
#include "net/RepairSubmission.h"

#include "net/AttachmentList.h"
#include "net/DayNumber.h"
#include "net/MySQLManager.h"
#include "net/ServiceWorker.h"
#include "net/ZeptFtpTools.h"
#include "sms/Sms.h"

#include <QDebug>
#include <QSqlQuery>

namespace {
// The message every failed Outcome carries; perform sets it first and replaces it only after the
// stored rows have been counted.
QString failure() { return QCoreApplication::translate("RepairSubmission", "提交失败，请稍后再试!"); }

// A fresh query code, checked against the stored requests; empty when the
// table service or the database could not tell.
QString freshQueryCode(const QDate& day) {
    MySQLManager* db = MySQLManager::instance();
    // There are at most CodeAttempts draws. With CodeAttempts at 5, five codes that all already
    // have rows end in an empty result, never in a reused code.
    for (int attempt = 0; attempt < RepairSubmission::CodeAttempts; ++attempt) {
        const QString number = DayNumber::draw(day);
        // An empty draw or a failed lookup ends the search at once with an empty string, so
        // perform reports failure instead of risking a duplicate code.
        if (number.isEmpty())
            return QString();
        const QString code = RepairSubmission::queryCode(day, number);
        QSqlQuery q;
        if (!db->findRepairRequests(code, q))
            return QString();
        // When no row matches, the code is free. A matching row sends the loop back for another
        // draw.
        if (!q.next())
            return code;
        qDebug() << "repair : query code already used, drawing again";
    }
    return QString();
}
} // namespace

RepairSubmission::RepairSubmission(QObject* parent) : QObject(parent) {}

QString RepairSubmission::queryCode(const QDate& day, const QString& number) {
    // The date part is always eight digits, so the drawn number follows at a fixed position and
    // its own length sets the rest of the code.
    return day.toString(QStringLiteral("yyyyMMdd")) + number;
}

RepairSubmission::Outcome RepairSubmission::perform(const RepairRequest& request, const RepairMailAccount& mail,
                                                    const QDateTime& now) {
    Outcome out;
    // mobile is set before anything can fail, so complete has it even for a failed Outcome. rows
    // stays 0 until the insert loop.
    out.mobile = request.contact.mobile;
    out.message = failure();
    const QDate day = now.date();

    // The code comes first: without one, no upload folder and no row is made.
    const QString code = freshQueryCode(day);
    if (code.isEmpty()) {
        qDebug() << "repair : no query code";
        return out;
    }

    // Attachments, all or nothing: a file that did not arrive fails the request.
    const QStringList files = request.allAttachments();
    QStringList stored;
    if (!files.isEmpty()) {
        // A second draw, independent of the query code, names the upload folder from "TH", the
        // date and that number.
        const QString number = DayNumber::draw(day);
        if (number.isEmpty())
            return out;
        const QString folder = QStringLiteral("6Feedback/attachment/") +
                               AttachmentList::folderName(QStringLiteral("TH") +
                                                          day.toString(QStringLiteral("yyyyMMdd")) + number);
        ZeptFtpTools ftp; // an object of this thread, not the interface's singleton
        for (const QString& file : files) {
            // Each upload must return a stored path. The first empty path returns before any row
            // is inserted.
            const QString path = ftp.uploadFile(ZeptFtpTools::extensionOf(file), folder, file);
            if (path.isEmpty()) {
                qDebug() << "repair : upload failed" << AttachmentList::fileName(file);
                return out;
            }
            stored << path;
        }
    }
    // Every stored path goes into one text, each after three blanks. The same text goes into every
    // product's row, not only the row of the product owning the file.
    QString addresses;
    for (const QString& s : stored)
        addresses += QStringLiteral("   ") + s;

    // The rows first: nothing is mailed or texted for a request not stored.
    const QString time = now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    MySQLManager* db = MySQLManager::instance();
    for (int i = 0; i < request.products.size(); ++i) {
        // On a failed insert, rows is set to the number inserted before it. For example, failing
        // on the third of five products reports rows = 2.
        if (!db->insertRepairRequest(request.rowColumns(i, time, addresses, code))) {
            qDebug() << "repair : insert failed for product" << i + 1 << "of" << request.products.size();
            out.rows = i;
            return out;
        }
    }
    // Rows are counted back by query code. A failed lookup leaves found at 0, which differs from
    // any non-empty product list, so the request fails.
    QSqlQuery check;
    int found = 0;
    if (db->findRepairRequests(code, check))
        while (check.next())
            ++found;
    if (found != request.products.size()) {
        qDebug() << "repair : stored rows" << found << "expected" << request.products.size();
        out.rows = found;
        return out;
    }
    out.rows = found;
    out.stored = true;
    out.queryCode = code;
    out.message = QCoreApplication::translate("RepairSubmission", "提交成功!");

    // Attachments are matched to their uploaded paths by position. stored holds them in
    // allAttachments order, and next walks it product by product. For example, products with 2
    // files and 1 file take stored[0..1] and stored[2].
    QList<QStringList> perProduct;
    int next = 0;
    for (const RepairProduct& p : request.products) {
        QStringList shown;
        for (const QString& f : p.attachments)
            shown << AttachmentList::fileName(f) + QLatin1Char(' ') + stored.value(next++);
        perProduct << shown;
    }
    // A mail that fails is logged; the request is stored all the same.
    out.mailSent = RepairMail::send(mail, RepairMail::body(request, perProduct));
    return out;
}

bool RepairSubmission::start(const RepairRequest& request) {
    if (m_running)
        return false;
    m_running = true;
    // The mail account is read here, on the calling thread, before the job is queued.
    const RepairMailAccount mail = RepairMail::account();
    ServiceWorker::run<Outcome>(
        this, [request, mail] { return perform(request, mail); }, [this](Outcome o) { complete(o); });
    return true;
}

void RepairSubmission::complete(const Outcome& outcome) {
    // The flag is cleared before finished is emitted, so a receiver may call start again from its
    // slot.
    m_running = false;
    // m_sms is a QPointer, so an Sms object deleted in the meantime is skipped. The call is made
    // by method name through the meta-object system.
    if (outcome.stored && m_sms)
        QMetaObject::invokeMethod(m_sms.data(), "singleCode", Q_ARG(QString, outcome.mobile),
                                  Q_ARG(QString, outcome.queryCode));
    emit finished(outcome);
}
