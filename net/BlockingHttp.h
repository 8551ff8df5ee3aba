#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

// One GET or HEAD request waited for in a local event loop, with a time-out
// after which the request is aborted and counts as failed. Usable from any
// thread that may run an event loop. The body is kept in memory only up to
// a limit: a longer one aborts the request, which then counts as failed.
class BlockingHttp {
public:
    static constexpr int DefaultTimeoutMs = 10000;
    // Service replies (JSON, tables, file information) are a few KiB.
    static constexpr qint64 DefaultMaxBodyBytes = 4 * 1024 * 1024;

    struct Result {
        bool timedOut = false;
        bool tooLarge = false; // the body passed the limit; nothing of it is kept
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;
        int status = 0;           // HTTP status, 0 when none arrived
        qint64 contentLength = -1; // Content-Length header, -1 when absent
        QByteArray body;

        bool ok() const { return !timedOut && !tooLarge && error == QNetworkReply::NoError && status >= 200 && status < 300; }
    };

    static Result get(const QUrl& url, int timeoutMs = DefaultTimeoutMs, qint64 maxBodyBytes = DefaultMaxBodyBytes);
    static Result head(const QUrl& url, int timeoutMs = DefaultTimeoutMs);

private:
    static Result run(const QUrl& url, bool headOnly, int timeoutMs, qint64 maxBodyBytes);
};
