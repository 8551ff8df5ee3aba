#pragma once

#include <QByteArray>
#include <QString>

// Blocking transfers over libcurl (loaded on the first transfer, see CurlLibrary): the web service GET with its total and
// connect time-outs, and the multipart upload of one file. Peer and host
// certificate checks stay on; tls/caFile adds a trusted CA.
class CurlTransfer {
public:
    static constexpr long TotalTimeoutSeconds = 10;
    static constexpr long ConnectTimeoutSeconds = 5;
    // An upload that moves no byte for this long in either direction is abandoned.
    static constexpr long StallSeconds = 10;
    // Replies are JSON of a few KiB: a longer body ends the transfer.
    static constexpr qint64 MaxBodyBytes = 4 * 1024 * 1024;

    struct Result {
        bool ok = false;     // the transfer completed (any HTTP status)
        bool tooLarge = false; // the reply passed MaxBodyBytes; the body is dropped
        QString errorText;   // the library's error text when not ok
        long status = 0;     // HTTP status
        QByteArray body;
        double totalSeconds = 0;
        double uploadedBytes = 0;
    };

    static Result get(const QString& url);
    // POSTs the file as the form part "file".
    static Result uploadFile(const QString& url, const QString& filePath);
};
