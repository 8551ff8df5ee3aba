#pragma once

#include <QString>
#include <QStringList>

// The maker's web service (module "yaokong"): account, catalogue check,
// product models and their permissions, feedback. Every call blocks until
// the reply or its time-out; none raises an error to its caller.
namespace WebService {

// The user's profile, each field the JSON string of the same name.
struct UserInfo {
    QString username;
    QString tel;
    QString email;
    QString VX;
    QString QQ;
    QString facebook;
    QString address;
    QString pwd;
    QString key;
    QString Date;
    QString Date2;
};

// Catalogue files compared at login, in order ("Promotion-EN.ini" twice).
QStringList catalogueFileNames();

// Primary or alternate base address by the server-selection flag.
QString baseAddress();
// "&lang=zh" or "&lang=en" by the language flag.
QString languageSuffix();

// The verification code the server sent; empty on any failure.
QString getVerifyCode(const QString& username);
// Stores user id, user name and the outdated catalogue files; then asks for
// the product models. True when at least one catalogue file is outdated.
bool login(const QString& username, const QString& yzm, int nologin);
UserInfo getCurrentUserInfo();
bool modifyCurrentUserInfo(const UserInfo& info);
// Stores the product model names; true when there is at least one.
bool requestProductModelList();
// Stores the import and export permissions of the model.
void getImportExportUsability(const QString& xinghao);
// `query` is the path and query after the base address; its values must be
// percent-encoded by the caller (UrlQueryValue).
bool postFeedback(const QString& query);

// Lower-case hexadecimal MD5 of a local file; empty when it cannot be opened.
QString fileMd5(const QString& path);

} // namespace WebService
