#include "net/BlockingHttp.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

BlockingHttp::Result BlockingHttp::get(const QUrl& url, int timeoutMs) { return run(url, false, timeoutMs); }

BlockingHttp::Result BlockingHttp::head(const QUrl& url, int timeoutMs) { return run(url, true, timeoutMs); }

BlockingHttp::Result BlockingHttp::run(const QUrl& url, bool headOnly, int timeoutMs) {
    Result result;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(headOnly ? manager.head(request) : manager.get(request));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();

    if (!reply->isFinished()) {
        result.timedOut = true;
        reply->abort();
    }
    result.error = reply->error();
    result.errorText = result.timedOut ? QStringLiteral("timed out") : reply->errorString();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        result.contentLength = length.toLongLong();
    if (!result.timedOut)
        result.body = reply->readAll();
    return result;
}
