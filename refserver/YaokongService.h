#pragma once

#include "refserver/HttpTypes.h"
#include "refserver/RefState.h"

struct RefContext;

// The web service module "yaokong": verification codes, login with the
// list of catalogue files (MD5 and address), profile, product models,
// import/export permission and product feedback.
class YaokongService {
public:
    explicit YaokongService(RefContext& context);

    HttpResponse handle(const HttpRequest& request);
    // (Re)creates the accounts listed in the configuration.
    void seedUsers();

    // Catalogue files reported at login, in the order the client compares them.
    static QStringList catalogueNames();

private:
    HttpResponse getVerifyCode(const HttpRequest& r, bool english);
    HttpResponse login(const HttpRequest& r, bool english);
    HttpResponse getUserInfo(const HttpRequest& r, bool english);
    HttpResponse modifyUserInfo(const HttpRequest& r, bool english);
    HttpResponse modelList(bool english);
    HttpResponse importExport(const HttpRequest& r, bool english);
    HttpResponse feedback(const HttpRequest& r, bool english);

    RefState::User& userFor(const QString& username);

    RefContext& m_ctx;
};
