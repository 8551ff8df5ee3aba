#include "net/BlockingHttp.h"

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
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(headOnly ? manager.head(request) : manager.get(request));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Checked as the body arrives, and against the announced length, so a
    // huge reply is cut off instead of collected.
    auto checkSize = [&] {
        if (result.tooLarge)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > maxBodyBytes || (announced.isValid() && announced.toLongLong() > maxBodyBytes)) {
            result.tooLarge = true;
            loop.quit();
        }
    };
    if (!headOnly) {
        // The network stack stops reading a little past the limit, so the
        // check below always gets to see a body that is too long.
        reply->setReadBufferSize(maxBodyBytes + 64 * 1024);
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, checkSize);
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, checkSize);
    }
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (!headOnly && reply->isFinished())
        checkSize();

    if (result.tooLarge) {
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
        result.body = reply->readAll();
    return result;
}
