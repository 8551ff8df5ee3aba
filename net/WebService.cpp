/*
 * Runs the account, catalogue, model and feedback calls against the web service. Each public
 * function builds a path and query, adds the base address and language suffix in front and behind,
 * and sends one blocking GET through the transfer library or the Qt network stack. It then parses
 * the JSON reply and either returns values or writes them into the DataManager singleton. A failed
 * transfer or unparsable body turns into an empty or false result, and JSON type errors are caught
 * inside each function. Every logged URL and body passes through safeForLog first.
 */
#include "net/WebService.h"

#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/BlockingHttp.h"
#include "net/CurlTransfer.h"
#include "net/JsonReply.h"
#include "net/UrlQueryValue.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <json/json.h>

namespace WebService {
namespace {

// Verification codes and the profile password never reach the log.
QString safeForLog(const QString& text) {
    // Masks the value of a yzm or pwd query parameter, for example "?username=a&yzm=1234&x=1"
    // becomes "?username=a&yzm=***&x=1"; the value ends at the next "&".
    static const QRegularExpression urlCode(QStringLiteral("([?&](?:yzm|pwd)=)[^&]*"));
    // Matches a whole JSON string value including escaped quotes, so "pwd": "a\"b" becomes "pwd":
    // "***" rather than stopping at the escaped quote.
    static const QRegularExpression jsonSecret(QStringLiteral("(\"(?:yzcode|yzm|pwd)\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\""));
    // The deployment redaction runs first; the two patterns then act on its output.
    QString out = DeployConfig::instance().redact(text);
    out.replace(urlCode, QStringLiteral("\\1***"));
    out.replace(jsonSecret, QStringLiteral("\\1\"***\""));
    return out;
}

bool parseJson(const QByteArray& body, Json::Value* root) { return JsonReply::parse(body, root); }

// With jsoncpp, a missing member reads as an empty string and numbers or booleans are converted;
// an object or array throws Json::Exception, which every caller catches.
QString text(const Json::Value& v) { return QString::fromStdString(v.asString()); }

// The request through the transfer library: 10 s in all, 5 s to connect.
QByteArray curlRequest(const QString& name, const QString& url, const QString& failLabel) {
    qDebug().noquote() << name + QStringLiteral(" url:") << safeForLog(url);
    const CurlTransfer::Result r = CurlTransfer::get(url);
    // A failed transfer continues with an empty body, whatever part of it arrived.
    const QByteArray body = r.ok ? r.body : QByteArray();
    // Only the failure is logged here; callers see nothing but the empty body, which then fails to
    // parse.
    if (!r.ok)
        qDebug().noquote() << failLabel << r.errorText;
    qDebug().noquote() << name + QStringLiteral(" recv:") << safeForLog(QString::fromUtf8(body));
    return body;
}

QByteArray curlRequest(const QString& name, const QString& url) {
    // The generic failure label, for callers that do not give their own.
    return curlRequest(name, url, QStringLiteral("curl_easy_perform() failed: "));
}

// The request through the Qt network stack: 10000 ms, then aborted.
QByteArray qtRequest(const QString& recvLabel, const QString& url) {
    qDebug().noquote() << "url: " << safeForLog(url);
    const BlockingHttp::Result r = BlockingHttp::get(QUrl(url), 10000);
    // A time-out is only logged; r.body is returned as it is, and the caller judges it by whether
    // it parses.
    if (r.timedOut)
        qDebug().noquote() << "Request timed out." << safeForLog(url);
    qDebug().noquote() << recvLabel << safeForLog(QString::fromUtf8(r.body));
    return r.body;
}

// The suffix begins with "&", so pathAndQuery must already hold a "?"; "index.php?g=App" gives
// base + "index.php?g=App&lang=en".
QString requestUrl(const QString& pathAndQuery) { return baseAddress() + pathAndQuery + languageSuffix(); }

} // namespace

QStringList catalogueFileNames() {
    return {QStringLiteral("Promotion-EN.ini"),
            QStringLiteral("SystemFile.ini"),
            QStringLiteral("FAQ-CN.ini"),
            QStringLiteral("FAQ-EN.ini"),
            QStringLiteral("Feedback.ini"),
            QStringLiteral("Login-CN.ini"),
            QStringLiteral("Login-EN.ini"),
            QStringLiteral("Maintenance.ini"),
            QStringLiteral("ModelInPut.txt"),
            QStringLiteral("OnlineDevice.ini"),
            QStringLiteral("Product_ID_List._Sendor.csv"),
            QStringLiteral("Product_ID_List.csv"),
            QStringLiteral("Promotion-EN.ini"),
            QStringLiteral("Promotion-CN.ini")};
}

QString baseAddress() {
    // Read on every call, so changing useSecondaryServer affects the next request without any
    // reset.
    return DeployConfig::instance().baseAddress(DataManager::instance()->useSecondaryServer
                                                    ? QStringLiteral("web/alternate")
                                                    : QStringLiteral("web/primary"));
}

QString languageSuffix() {
    return QStringLiteral("&lang=%1").arg(DataManager::instance()->english ? QStringLiteral("en") : QStringLiteral("zh"));
}

QString getVerifyCode(const QString& username) {
    const QString url = requestUrl(QStringLiteral("index.php?g=App&m=yaokong&a=getYanZhengCode&username=%1")
                                       .arg(UrlQueryValue::encode(username)));
    const QByteArray body = curlRequest(QStringLiteral("getVerifyCode"), url);
    Json::Value root;
    // A failed transfer leaves an empty body, which fails here and yields an empty code.
    if (!parseJson(body, &root))
        return QString();
    try {
        return text(root["data"]["yzcode"]);
    } catch (const Json::Exception&) {
        qDebug() << "getVerifyCode json exception";
        return QString();
    }
}

bool login(const QString& username, const QString& yzm, int nologin) {
    DataManager* dm = DataManager::instance();
    // Concatenated, not chained arg(): an encoded value holds "%2B"-like
    // sequences that a later arg() would take for its own placeholder.
    const QString url = requestUrl(QStringLiteral("index.php?g=App&m=yaokong&a=login&username=") +
                                   UrlQueryValue::encode(username) + QStringLiteral("&yzm=") +
                                   UrlQueryValue::encode(yzm) + QStringLiteral("&nologin=") +
                                   QString::number(nologin));
    const QByteArray body = curlRequest(QStringLiteral("requestUpdatableFiles"), url);
    QList<UpdatableFile> files;
    Json::Value root;
    if (parseJson(body, &root)) {
        try {
            const Json::Value& data = root["data"];
            // A missing fileret reads as false, so no catalogue file is checked.
            const bool fileret = data["fileret"].asBool();
            // User id and name are stored before the catalogue check and stay set even if the
            // check later throws.
            dm->userId = text(data["userid"]);
            dm->userName = text(data["username"]);
            if (fileret) {
                // A name listed twice is checked twice, and if outdated it appears twice in the
                // stored list.
                for (const QString& name : catalogueFileNames()) {
                    const Json::Value& entry = data[name.toStdString()];
                    const QString md5 = text(entry["md5"]);
                    const QString fileUrl = text(entry["url"]);
                    const QString localPath = dm->fileDirectory + name;
                    // A local file that cannot be opened has an empty MD5, so any non-empty server
                    // MD5 differs and the file is listed.
                    const QString localMd5 = fileMd5(localPath);
                    qDebug().noquote() << "login " << "localpath " << localPath << " localmd5 " << localMd5 << " md5 "
                                       << md5;
                    // An entry without an md5 is never listed, whatever the local file holds.
                    if (!md5.isEmpty() && md5 != localMd5)
                        files << UpdatableFile{localPath, md5, fileUrl};
                }
            }
        } catch (const Json::Exception&) {
            qDebug() << "requestUpdatableFiles json exception";
            // A type error drops the whole list rather than keeping the files found before it.
            files.clear();
        }
    }
    // The stored list is replaced even after a failed request, so an older list never survives.
    dm->updatableFiles = files;
    // The model list is refreshed on every login, whatever came before; its own result is not used
    // here.
    requestProductModelList();
    return !files.isEmpty();
}

UserInfo getCurrentUserInfo() {
    const QString url = requestUrl(QStringLiteral("index.php?g=App&m=yaokong&a=get_userinfo&userid=%1")
                                       .arg(UrlQueryValue::encode(DataManager::instance()->userId)));
    const QByteArray body = curlRequest(QStringLiteral("getCurrentUserInfo"), url,
                                        QStringLiteral("getCurrentUserInfo curl_easy_perform() failed: "));
    Json::Value root;
    if (!parseJson(body, &root))
        return UserInfo();
    try {
        UserInfo info;
        // Pairs each JSON key with the UserInfo member it fills, so one loop reads all fields.
        struct Field {
            const char* name;
            QString UserInfo::*member;
        };
        static const Field fields[] = {
            {"username", &UserInfo::username}, {"tel", &UserInfo::tel},     {"email", &UserInfo::email},
            {"VX", &UserInfo::VX},             {"QQ", &UserInfo::QQ},       {"facebook", &UserInfo::facebook},
            {"address", &UserInfo::address},   {"pwd", &UserInfo::pwd},     {"key", &UserInfo::key},
            {"Date", &UserInfo::Date},         {"Date2", &UserInfo::Date2},
        };
        for (const Field& f : fields) {
            // The fields are read from the top level of the reply, not from a "data" member.
            const Json::Value& v = root[f.name];
            // A non-string value, such as a numeric tel, leaves its member empty rather than
            // converting it.
            if (v.isString())
                info.*f.member = text(v);
        }
        return info;
    } catch (const Json::Exception&) {
        qDebug() << "getCurrentUserInfo json exception";
        return UserInfo();
    }
}

bool modifyCurrentUserInfo(const UserInfo& info) {
    // The list order is the query order; username and pwd are not sent.
    const QList<QPair<const char*, QString>> fields{
        {"userid", DataManager::instance()->userId},
        {"email", info.email},
        {"tel", info.tel},
        {"VX", info.VX},
        {"QQ", info.QQ},
        {"facebook", info.facebook},
        {"address", info.address},
        {"Date2", info.Date2},
        {"key", info.key},
        {"Date", info.Date},
    };
    QString query = QStringLiteral("index.php?g=App&m=yaokong&a=mody_userinfo");
    for (const auto& f : fields)
        query += QLatin1Char('&') + QLatin1String(f.first) + QLatin1Char('=') + UrlQueryValue::encode(f.second);
    const QByteArray body = qtRequest(QStringLiteral("modifyCurrentUserInfo recv:"), requestUrl(query));
    Json::Value root;
    // A reply that does not parse or is not an object counts as a failed change.
    if (!parseJson(body, &root) || !root.isObject())
        return false;
    // The service answers a refused change with a failure status.
    const Json::Value& status = root["status"];
    // Only an explicit failure status refuses: {"status":"0"} or {"status":false} gives false,
    // while {"status":1} or a reply without status gives true.
    const bool refused = (status.isBool() && !status.asBool()) || (status.isNumeric() && status.asDouble() == 0) ||
                         (status.isString() && status.asString() == "0");
    if (refused)
        qDebug().noquote() << "modifyCurrentUserInfo refused:"
                           << safeForLog(root["msg"].isString() ? text(root["msg"]) : QString());
    return !refused;
}

bool requestProductModelList() {
    DataManager* dm = DataManager::instance();
    const QByteArray body = curlRequest(QStringLiteral("requestProductModelList"),
                                        requestUrl(QStringLiteral("index.php?g=App&m=yaokong&a=getlist_xinghao")));
    QStringList models;
    Json::Value root;
    if (parseJson(body, &root)) {
        try {
            const Json::Value& list = root["list"];
            // size() is 0 for a missing list, so no models are stored.
            for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                // An entry without xinghao adds an empty name, which still makes the result true.
                const QString model = text(list[i]["xinghao"]);
                qDebug().noquote() << "model : " << model;
                models << model;
            }
        } catch (const Json::Exception&) {
            qDebug() << "requestProductModelList json exception";
            // A type error discards every model, including those read before it.
            models.clear();
        }
    }
    // Overwritten even on failure, so a failed request leaves an empty model list.
    dm->productModels = models;
    return !models.isEmpty();
}

void getImportExportUsability(const QString& xinghao) {
    const QString url = requestUrl(
        QStringLiteral("index.php?g=App&m=yaokong&a=daorudaochu&xinghao=%1").arg(UrlQueryValue::encode(xinghao)));
    // Whatever goes wrong below denies: no permission outlives a failed request.
    DataManager::instance()->importAllowed = false;
    DataManager::instance()->exportAllowed = false;
    const QByteArray body = curlRequest(QStringLiteral("getImportExportUsability"), url,
                                        QStringLiteral("getImportExportUsability curl_easy_perform() failed: "));
    Json::Value root;
    if (!parseJson(body, &root))
        return;
    try {
        // A missing flag reads as false; a string flag throws and is caught.
        const bool daoru = root["daoru"].asBool();
        const bool daochu = root["daochu"].asBool();
        // Both are assigned only after both reads succeed, so an exception leaves both permissions
        // false.
        DataManager::instance()->importAllowed = daoru;
        DataManager::instance()->exportAllowed = daochu;
    } catch (const Json::Exception&) {
        qDebug() << "getImportExportUsability json exception";
    }
}

bool postFeedback(const QString& query) {
    const QByteArray body = qtRequest(QStringLiteral("postFeedback recv: "), requestUrl(query));
    Json::Value root;
    if (!parseJson(body, &root))
        return false;
    try {
        // A reply without response.result gives false.
        return root["response"]["result"].asBool();
    } catch (const Json::Exception&) {
        qDebug() << "postFeedback json exception";
        return false;
    }
}

QString fileMd5(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Failed to open file:" << path;
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The file is hashed in 4096-byte chunks, so it is never held in memory whole.
    char buffer[4096];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        // read() returns 0 at the end and a negative value on error; either one ends the loop.
        if (n <= 0)
            break;
        hash.addData(buffer, static_cast<int>(n));
    }
    // An empty file gives the MD5 of empty input, not an empty string, so it stays distinct from a
    // file that cannot be opened.
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace WebService
