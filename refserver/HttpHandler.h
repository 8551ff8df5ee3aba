#pragma once

#include "refserver/BodySink.h"
#include "refserver/HttpTypes.h"

#include <memory>

// What a connection asks of the application once a request head is in.
class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    // Chooses where the body goes (nullptr: the request has no body to keep).
    virtual std::unique_ptr<BodySink> bodySink(HttpRequest& request) = 0;
    virtual HttpResponse respond(HttpRequest& request, BodySink* body) = 0;
    // One line per answered request (method, target, status, bytes).
    virtual void logRequest(const HttpRequest& request, int status, qint64 bytes) = 0;
};
