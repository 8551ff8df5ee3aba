#pragma once

#include "refserver/HttpTypes.h"

class MultipartSink;
struct RefContext;

// The file server's application requests: file information (time stamp,
// size, address), the list of files, and the multipart upload.
class FileService {
public:
    explicit FileService(RefContext& context);

    HttpResponse fileInfo(const HttpRequest& request);
    HttpResponse newFiles(const HttpRequest& request);
    HttpResponse upload(const HttpRequest& request, MultipartSink* body);

    // Time stamp format of the file information reply (local time).
    static QString stampFormat() { return QStringLiteral("yyyy-MM-dd hh:mm:ss"); }

private:
    RefContext& m_ctx;
};
