#pragma once

#include "refserver/FileService.h"
#include "refserver/FileStore.h"
#include "refserver/HttpHandler.h"
#include "refserver/TableService.h"
#include "refserver/YaokongService.h"

struct RefContext;

// Routes requests to the services and, when test hooks are on, applies the
// hook prefixes and answers the control requests under /_ref/; when they are
// off, those paths are unknown. Routes are listed in refserver/README.md.
class RefServices : public HttpHandler {
public:
    RefServices(RefContext& context, bool logToStderr, bool testHooks);

    std::unique_ptr<BodySink> bodySink(HttpRequest& request) override;
    HttpResponse respond(HttpRequest& request, BodySink* body) override;
    void logRequest(const HttpRequest& request, int status, qint64 bytes) override;

private:
    void applyHookPrefixes(HttpRequest& request) const;
    HttpResponse route(HttpRequest& request, BodySink* body);
    HttpResponse control(const HttpRequest& request);
    HttpResponse geolocation(const HttpRequest& request);
    HttpResponse application(const HttpRequest& request, BodySink* body);
    HttpResponse staticFile(const HttpRequest& request, FileStore::Root root, const QString& relative);
    bool isUpload(const HttpRequest& request) const;

    RefContext& m_ctx;
    YaokongService m_yaokong;
    FileService m_files;
    TableService m_tables;
    bool m_log;
    bool m_testHooks;
};
