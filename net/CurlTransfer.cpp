#include "net/CurlTransfer.h"

#include "app/DeployConfig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <mutex>

namespace {
size_t appendToBuffer(char* data, size_t size, size_t count, void* userData) {
    auto* buffer = static_cast<QByteArray*>(userData);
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
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

int seekInFile(void* userData, curl_off_t offset, int origin) {
    auto* file = static_cast<QFile*>(userData);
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
    if (down != w->lastDown || up != w->lastUp) {
        w->lastDown = down;
        w->lastUp = up;
        w->sinceProgress.restart();
        return 0;
    }
    if (w->sinceProgress.elapsed() >= CurlTransfer::StallSeconds * 1000) {
        w->stalled = true;
        return 1;
    }
    return 0;
}

// libcurl copies string options, so the texts need not outlive the call.
void setCommonOptions(CURL* curl, const QString& url, QByteArray* body, char* errorBuffer) {
    const QByteArray u = url.toUtf8();
    const QByteArray caFile = DeployConfig::instance().value(QStringLiteral("tls/caFile")).toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CurlTransfer::ConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(CurlTransfer::MaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
}

CurlTransfer::Result finish(CURL* curl, CURLcode code, const char* errorBuffer, QByteArray&& body) {
    CurlTransfer::Result r;
    r.ok = code == CURLE_OK;
    if (!r.ok)
        r.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    if (code == CURLE_WRITE_ERROR || code == CURLE_FILESIZE_EXCEEDED) {
        r.tooLarge = true;
        r.errorText = QStringLiteral("reply larger than %1 bytes").arg(CurlTransfer::MaxBodyBytes);
        body.clear();
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &r.totalSeconds);
    curl_off_t uploaded = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    r.uploadedBytes = static_cast<double>(uploaded);
    r.body = std::move(body);
    return r;
}
} // namespace

void CurlTransfer::ensureGlobalInit() {
    // Global set-up once per process: initialising and cleaning up around every
    // request is not safe while another thread (the start-up login) uses curl.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransfer::Result CurlTransfer::get(const QString& url) {
    ensureGlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        Result r;
        r.errorText = QStringLiteral("curl_easy_init failed");
        return r;
    }
    QByteArray body;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    setCommonOptions(curl, url, &body, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, TotalTimeoutSeconds);
    const CURLcode code = curl_easy_perform(curl);
    Result r = finish(curl, code, errorBuffer, std::move(body));
    curl_easy_cleanup(curl);
    return r;
}

CurlTransfer::Result CurlTransfer::uploadFile(const QString& url, const QString& filePath) {
    ensureGlobalInit();
    Result r;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        r.errorText = QStringLiteral("cannot open ") + filePath;
        return r;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.errorText = QStringLiteral("curl_easy_init failed");
        return r;
    }
    QByteArray body;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    setCommonOptions(curl, url, &body, errorBuffer);
    StallWatch watch;
    watch.sinceProgress.start();
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkStall);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // The file is streamed from a QFile so that any local path (also non-ASCII
    // ones) works and the whole file is never held in memory.
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "file");
    curl_mime_filename(part, QFileInfo(filePath).fileName().toUtf8().constData());
    curl_mime_data_cb(part, static_cast<curl_off_t>(file.size()), readFromFile, seekInFile, nullptr, &file);
    curl_mime_type(part, "application/octet-stream");
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);

    const CURLcode code = curl_easy_perform(curl);
    r = finish(curl, code, errorBuffer, std::move(body));
    if (watch.stalled)
        r.errorText = QStringLiteral("no data moved for %1 s").arg(StallSeconds);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return r;
}
