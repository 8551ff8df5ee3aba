/*
 * Opens libcurl with QLibrary, resolves every function the Api struct lists and runs
 * curl_global_init, all inside one function-local static. The work therefore happens once, and its
 * outcome, a usable table or an error text, is kept for the rest of the process. api() and
 * errorText() only read that stored outcome.
 */
#include "net/CurlLibrary.h"

#include <QDebug>
#include <QLibrary>
#include <QStringList>

namespace {
struct Loaded {
    CurlLibrary::Api api{};
    bool ok = false;
    QString error;
};

// A missing symbol leaves its pointer null and adds its name to missing, so one message can name
// every absent function.
template <typename F> void resolve(QLibrary& library, const char* name, F& target, QStringList& missing) {
    target = reinterpret_cast<F>(library.resolve(name));
    if (!target)
        missing << QString::fromLatin1(name);
}

Loaded load() {
    Loaded l;
    // Never unloaded: transfers may run on any thread until the process ends.
    static QLibrary library;
#ifdef Q_OS_WIN
    // Tried in this order, and the first name that loads wins; when none loads, the error of the
    // last attempt is reported.
    const QStringList names = {QStringLiteral("libcurl-x64"), QStringLiteral("libcurl"), QStringLiteral("curl")};
    for (const QString& name : names) {
        library.setFileName(name);
        if (library.load())
            break;
    }
#else
    // The ABI version the headers were written against.
    library.setFileNameAndVersion(QStringLiteral("curl"), 4);
    library.load();
#endif
    if (!library.isLoaded()) {
        l.error = QStringLiteral("libcurl cannot be loaded: ") + library.errorString();
        return l;
    }
    QStringList missing;
    CurlLibrary::Api& a = l.api;
    resolve(library, "curl_global_init", a.global_init, missing);
    resolve(library, "curl_easy_init", a.easy_init, missing);
    resolve(library, "curl_easy_setopt", a.easy_setopt, missing);
    resolve(library, "curl_easy_perform", a.easy_perform, missing);
    resolve(library, "curl_easy_cleanup", a.easy_cleanup, missing);
    resolve(library, "curl_easy_getinfo", a.easy_getinfo, missing);
    resolve(library, "curl_easy_strerror", a.easy_strerror, missing);
    resolve(library, "curl_mime_init", a.mime_init, missing);
    resolve(library, "curl_mime_addpart", a.mime_addpart, missing);
    resolve(library, "curl_mime_name", a.mime_name, missing);
    resolve(library, "curl_mime_filename", a.mime_filename, missing);
    resolve(library, "curl_mime_data_cb", a.mime_data_cb, missing);
    resolve(library, "curl_mime_type", a.mime_type, missing);
    resolve(library, "curl_mime_free", a.mime_free, missing);
    // One missing function fails the whole load, so api() is never handed a partly filled table.
    if (!missing.isEmpty()) {
        l.error = QStringLiteral("libcurl (%1) lacks %2").arg(library.fileName(), missing.join(QStringLiteral(", ")));
        return l;
    }
    // Global set-up once per process: initialising and cleaning up around every
    // request is not safe while another thread (the start-up login) uses it.
    const CURLcode init = a.global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        l.error = QStringLiteral("curl_global_init failed: ") + QString::fromUtf8(a.easy_strerror(init));
        return l;
    }
    l.ok = true;
    return l;
}

const Loaded& loaded() {
    // Opened once, by whichever thread needs it first.
    static const Loaded l = [] {
        Loaded r = load();
        if (!r.ok)
            qWarning().noquote() << r.error;
        return r;
    }();
    return l;
}
} // namespace

const CurlLibrary::Api* CurlLibrary::api() {
    const Loaded& l = loaded();
    // Null when any step failed; every failing step set a non-empty error text.
    return l.ok ? &l.api : nullptr;
}

QString CurlLibrary::errorText() { return loaded().error; }
