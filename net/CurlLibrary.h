#pragma once

#include <curl/curl.h>

#include <QString>

// libcurl reached at run time instead of linked: it and the twenty-odd
// libraries it pulls in (TLS, Kerberos, LDAP, SSH ...) are loaded on the first
// transfer, not at every start. The library is opened once per process and
// its functions resolved together; a missing library or function leaves
// api() null and says why in errorText() (and once in the log).
class CurlLibrary {
public:
    struct Api {
        decltype(&curl_global_init) global_init;
        decltype(&curl_easy_init) easy_init;
        decltype(&curl_easy_setopt) easy_setopt;
        decltype(&curl_easy_perform) easy_perform;
        decltype(&curl_easy_cleanup) easy_cleanup;
        decltype(&curl_easy_getinfo) easy_getinfo;
        decltype(&curl_easy_strerror) easy_strerror;
        decltype(&curl_mime_init) mime_init;
        decltype(&curl_mime_addpart) mime_addpart;
        decltype(&curl_mime_name) mime_name;
        decltype(&curl_mime_filename) mime_filename;
        decltype(&curl_mime_data_cb) mime_data_cb;
        decltype(&curl_mime_type) mime_type;
        decltype(&curl_mime_free) mime_free;
    };

    // The library's functions, loaded and globally initialised on the first
    // call (thread-safe); null when the library cannot be used.
    static const Api* api();
    // Why api() is null; empty when it is not.
    static QString errorText();
};
