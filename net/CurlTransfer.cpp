/*
 * Blocking libcurl transfers through the run-time loaded Api. get and uploadFile each create an
 * easy handle, apply setCommonOptions, perform, and turn the outcome into a Result through finish.
 * Reply bodies collect in a local QByteArray through appendToBuffer, capped at MaxBodyBytes.
 * Uploads stream the file through readFromFile and seekInFile, and checkStall watches them through
 * the progress callback.
 */
#include "net/CurlTransfer.h"

#include "app/DeployConfig.h"
#include "net/CurlLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>


namespace {
size_t appendToBuffer(char* data, size_t size, size_t count, void* userData) {
    auto* buffer = static_cast<QByteArray*>(userData);
    // libcurl hands over size*count bytes per call, and the cap is tested on 64-bit sums: with the
    // body 10 bytes under the cap, a 10-byte piece is kept and an 11-byte piece aborts.
    const size_t n = size * count;
    // Returning less than was offered makes the library abort the transfer.
    if (static_cast<qint64>(buffer->size()) + static_cast<qint64>(n) > CurlTransfer::MaxBodyBytes)
        return 0;
    buffer->append(data, static_cast<int>(n));
    return n;
}

size_t readFromFile(char* buffer, size_t size, size_t count, void* userData) {
    auto* file = static_cast<QFile*>(userData);
    const qint64 n = file->read(buffer, static_cast<qint64>(size * count));
    // A read error aborts the upload; a return of 0 at end of file tells libcurl the part is
    // complete.
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

int seekInFile(void* userData, curl_off_t offset, int origin) {
    auto* file = static_cast<QFile*>(userData);
    // Only absolute positions are supported; any other origin reports that seeking is impossible.
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return file->seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

// Abandons a transfer that moved no byte in either direction for StallSeconds.
struct StallWatch {
    QElapsedTimer sinceProgress;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    bool stalled = false;
};

int checkStall(void* userData, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* w = static_cast<StallWatch*>(userData);
    // A change in either counter counts as progress and restarts the clock; the totals passed as
    // the first and third values are ignored.
    if (down != w->lastDown || up != w->lastUp) {
        w->lastDown = down;
        w->lastUp = up;
        w->sinceProgress.restart();
        return 0;
    }
    if (w->sinceProgress.elapsed() >= CurlTransfer::StallSeconds * 1000) {
        w->stalled = true;
        // A non-zero return makes libcurl abort the transfer, which then ends with an error code.
        return 1;
    }
    return 0;
}

// libcurl copies string options, so the texts need not outlive the call.
void setCommonOptions(const CurlLibrary::Api& c, CURL* curl, const QString& url, QByteArray* body, char* errorBuffer) {
    const QByteArray u = url.toUtf8();
    // Read anew for each transfer; an empty value leaves libcurl's default CA store in use.
    const QByteArray caFile = DeployConfig::instance().value(QStringLiteral("tls/caFile")).toLocal8Bit();
    c.easy_setopt(curl, CURLOPT_URL, u.constData());
    c.easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToBuffer);
    c.easy_setopt(curl, CURLOPT_WRITEDATA, body);
    c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CurlTransfer::ConnectTimeoutSeconds);
    // MAXFILESIZE refuses a reply whose announced size passes the cap before its body is read;
    // appendToBuffer catches replies that announce none.
    c.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(CurlTransfer::MaxBodyBytes));
    c.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        c.easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    c.easy_setopt(curl, CURLOPT_VERBOSE, 0L);
}

CurlTransfer::Result finish(const CurlLibrary::Api& c, CURL* curl, CURLcode code, const char* errorBuffer, QByteArray&& body) {
    CurlTransfer::Result r;
    r.ok = code == CURLE_OK;
    if (!r.ok)
        r.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : c.easy_strerror(code));
    // Both codes are taken as an over-long reply: the first comes from appendToBuffer returning 0,
    // the second from MAXFILESIZE.
    if (code == CURLE_WRITE_ERROR || code == CURLE_FILESIZE_EXCEEDED) {
        r.tooLarge = true;
        r.errorText = QStringLiteral("reply larger than %1 bytes").arg(CurlTransfer::MaxBodyBytes);
        body.clear();
    }
    // Status and times are read even after a failed transfer; the status stays 0 when no reply
    // arrived.
    c.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    c.easy_getinfo(curl, CURLINFO_TOTAL_TIME, &r.totalSeconds);
    curl_off_t uploaded = 0;
    c.easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    r.uploadedBytes = static_cast<double>(uploaded);
    r.body = std::move(body);
    return r;
}

// The loaded library, or null with the reason in r's error text.
const CurlLibrary::Api* library(CurlTransfer::Result* r) {
    const CurlLibrary::Api* c = CurlLibrary::api();
    if (!c)
        r->errorText = CurlLibrary::errorText();
    return c;
}
} // namespace

CurlTransfer::Result CurlTransfer::get(const QString& url) {
    Result failed;
    const CurlLibrary::Api* api = library(&failed);
    if (!api)
        return failed;
    const CurlLibrary::Api& c = *api;
    CURL* curl = c.easy_init();
    if (!curl) {
        failed.errorText = QStringLiteral("curl_easy_init failed");
        return failed;
    }
    QByteArray body;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    setCommonOptions(c, curl, url, &body, errorBuffer);
    c.easy_setopt(curl, CURLOPT_TIMEOUT, TotalTimeoutSeconds);
    const CURLcode code = c.easy_perform(curl);
    Result r = finish(c, curl, code, errorBuffer, std::move(body));
    c.easy_cleanup(curl);
    return r;
}

CurlTransfer::Result CurlTransfer::uploadFile(const QString& url, const QString& filePath) {
    Result r;
    const CurlLibrary::Api* api = library(&r);
    if (!api)
        return r;
    const CurlLibrary::Api& c = *api;
    QFile file(filePath);
    // The file is opened before any handle exists, so this early return has nothing to clean up.
    if (!file.open(QIODevice::ReadOnly)) {
        r.errorText = QStringLiteral("cannot open ") + filePath;
        return r;
    }
    CURL* curl = c.easy_init();
    if (!curl) {
        r.errorText = QStringLiteral("curl_easy_init failed");
        return r;
    }
    QByteArray body;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    setCommonOptions(c, curl, url, &body, errorBuffer);
    StallWatch watch;
    watch.sinceProgress.start();
    c.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkStall);
    c.easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
    c.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // The file is streamed from a QFile so that any local path (also non-ASCII
    // ones) works and the whole file is never held in memory.
    curl_mime* form = c.mime_init(curl);
    curl_mimepart* part = c.mime_addpart(form);
    c.mime_name(part, "file");
    c.mime_filename(part, QFileInfo(filePath).fileName().toUtf8().constData());
    // &file is the user data of both callbacks, so the QFile must stay open until easy_perform
    // returns.
    c.mime_data_cb(part, static_cast<curl_off_t>(file.size()), readFromFile, seekInFile, nullptr, &file);
    c.mime_type(part, "application/octet-stream");
    c.easy_setopt(curl, CURLOPT_MIMEPOST, form);

    const CURLcode code = c.easy_perform(curl);
    r = finish(c, curl, code, errorBuffer, std::move(body));
    // A stall keeps the failure reported by finish but replaces its text with the stall reason.
    if (watch.stalled)
        r.errorText = QStringLiteral("no data moved for %1 s").arg(StallSeconds);
    // The form is freed only after perform, because the handle uses it until then.
    c.mime_free(form);
    c.easy_cleanup(curl);
    return r;
}
