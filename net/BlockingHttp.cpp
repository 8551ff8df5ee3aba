/*
 * Runs one request on the calling thread's network manager and waits in a nested QEventLoop that
 * quits on finished, on the time-out, or when the body passes its limit. get and head both go
 * through run; only get reads a body, so the limit means nothing for HEAD. Result is filled from
 * the reply after the loop has returned.
 */
#include "net/BlockingHttp.h"

#include "net/NetworkAccess.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

BlockingHttp::Result BlockingHttp::get(const QUrl& url, int timeoutMs, qint64 maxBodyBytes) {
    return run(url, false, timeoutMs, maxBodyBytes);
}

BlockingHttp::Result BlockingHttp::head(const QUrl& url, int timeoutMs) { return run(url, true, timeoutMs, 0); }

BlockingHttp::Result BlockingHttp::run(const QUrl& url, bool headOnly, int timeoutMs, qint64 maxBodyBytes) {
    Result result;
    QNetworkAccessManager& manager = *NetworkAccess::forThread();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The unique_ptr deletes the reply on every return path, after it has been aborted when it did
    // not finish.
    std::unique_ptr<QNetworkReply> reply(headOnly ? manager.head(request) : manager.get(request));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The body is taken out as it arrives and checked against the limit
    // (and the announced length against it first), so a huge reply is cut
    // off after at most one more piece instead of collected.
    QByteArray body;
    auto take = [&] {
        if (result.tooLarge)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Both sizes are checked before reading: with a 4 MiB limit, 3 MiB already taken plus 2
        // MiB waiting trips it before readAll.
        if (reply->bytesAvailable() + body.size() > maxBodyBytes ||
            (announced.isValid() && announced.toLongLong() > maxBodyBytes)) {
            result.tooLarge = true;
            body.clear();
            loop.quit();
            return;
        }
        body += reply->readAll();
    };
    if (!headOnly) {
        reply->setReadBufferSize(1 << 20); // the network waits while we take the pieces out
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, take);
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    }
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished never emits finished again, so the loop would sit out the
    // whole time-out.
    if (!reply->isFinished())
        loop.exec();
    // Takes the bytes that came with the end of the reply and were not yet read.
    if (!headOnly && reply->isFinished())
        take();

    if (result.tooLarge) {
        // Removing the loop's connections first keeps the signals raised by the abort from
        // reaching take or the loop.
        reply->disconnect(&loop);
        reply->abort();
    } else if (!reply->isFinished()) {
        result.timedOut = true;
        reply->abort();
    }
    result.error = reply->error();
    result.errorText = result.timedOut   ? QStringLiteral("timed out")
                       : result.tooLarge ? QStringLiteral("reply larger than %1 bytes").arg(maxBodyBytes)
                                         : reply->errorString();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        result.contentLength = length.toLongLong();
    if (!result.timedOut && !result.tooLarge)
        result.body = body;
    return result;
}
