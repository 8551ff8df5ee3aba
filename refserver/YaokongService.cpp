/*
 * Answers the yaokong module: verification codes, login with registration of unknown accounts,
 * profile reads and edits, the model list, import/export flags and feedback, all held in RefState
 * and steered by RefConfig. handle requires lang zh or en and picks the reply language from it.
 * getVerifyCode stores a code per username, and login checks that code when nologin=1. Users are
 * seeded from config at construction and again on seedUsers, and new ids continue from the highest
 * seeded one.
 */
#include "refserver/YaokongService.h"

#include "refserver/JsonWriter.h"
#include "refserver/RefContext.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString msg(bool english, const char* zh, const char* en) {
    return english ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

HttpResponse status(int code, const QString& text) {
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), code);
    o.set(QStringLiteral("msg"), text);
    return HttpResponse::json(o.toJson());
}

// The order of these names is the field order of every new profile.
const char* const kProfileFields[] = {"username", "tel", "email", "VX", "QQ", "facebook",
                                      "address", "pwd", "key", "Date", "Date2"};

// Only the first pair with that name is changed; otherwise the pair is appended.
void setProfileValue(RefState::Fields& f, const QString& name, const QString& value) {
    for (auto& p : f) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    f.append({name, value});
}

// With an "@", at least one character must come before and after the first "@", so "a@b" passes
// and "@b" and "a@" fail. Without one, exactly 11 digits are required.
bool validAccount(const QString& u) {
    if (u.contains(QLatin1Char('@')))
        return u.indexOf(QLatin1Char('@')) > 0 && u.indexOf(QLatin1Char('@')) < u.size() - 1;
    static const QRegularExpression mobile(QStringLiteral("^[0-9]{11}$"));
    return mobile.match(u).hasMatch();
}

} // namespace

YaokongService::YaokongService(RefContext& context) : m_ctx(context) {
    seedUsers();
}

// Login reports only those of these files that exist in the catalogue directory.
QStringList YaokongService::catalogueNames() {
    return {QStringLiteral("Promotion-EN.ini"), QStringLiteral("SystemFile.ini"),
            QStringLiteral("FAQ-CN.ini"), QStringLiteral("FAQ-EN.ini"),
            QStringLiteral("Feedback.ini"), QStringLiteral("Login-CN.ini"),
            QStringLiteral("Login-EN.ini"), QStringLiteral("Maintenance.ini"),
            QStringLiteral("ModelInPut.txt"), QStringLiteral("OnlineDevice.ini"),
            QStringLiteral("Product_ID_List._Sendor.csv"), QStringLiteral("Product_ID_List.csv"),
            QStringLiteral("Promotion-CN.ini")};
}

// Reads users/<id>=<name> and then profile<id>/<field> overrides, e.g. profile1005/QQ. Blank names
// are skipped. nextUserId ends as the larger of 1001 and the highest id + 1: seeding 1001 and 1010
// gives 1011, and an id that is not a number counts as 0.
void YaokongService::seedUsers() {
    RefState& s = m_ctx.state;
    s.usersById.clear();
    s.userIdByName.clear();
    s.nextUserId = 1001;
    for (const QString& id : m_ctx.config.keysOf(QStringLiteral("users"))) {
        const QString name = m_ctx.config.value(QStringLiteral("users/") + id).trimmed();
        if (name.isEmpty())
            continue;
        RefState::User u;
        u.id = id;
        u.username = name;
        for (const char* f : kProfileFields)
            u.profile.append({QString::fromLatin1(f), QString()});
        setProfileValue(u.profile, QStringLiteral("username"), name);
        // An account containing "@" fills email; any other fills tel.
        setProfileValue(u.profile, name.contains(QLatin1Char('@')) ? QStringLiteral("email") : QStringLiteral("tel"), name);
        for (const QString& key : m_ctx.config.keysOf(QStringLiteral("profile") + id))
            setProfileValue(u.profile, key, m_ctx.config.value(QStringLiteral("profile") + id + QLatin1Char('/') + key));
        s.usersById.insert(id, u);
        s.userIdByName.insert(name, id);
        s.nextUserId = qMax(s.nextUserId, id.toInt() + 1);
    }
}

// Returns a reference into usersById, valid only until that hash is next changed.
RefState::User& YaokongService::userFor(const QString& username) {
    RefState& s = m_ctx.state;
    const QString existing = s.userIdByName.value(username);
    if (!existing.isEmpty())
        return s.usersById[existing];
    // Unknown accounts are registered at their first login.
    RefState::User u;
    // The id is taken before the increment, so the first registered account after a default seed
    // gets "1001" only if no seeded id reached it.
    u.id = QString::number(s.nextUserId++);
    u.username = username;
    for (const char* f : kProfileFields)
        u.profile.append({QString::fromLatin1(f), QString()});
    setProfileValue(u.profile, QStringLiteral("username"), username);
    setProfileValue(u.profile, username.contains(QLatin1Char('@')) ? QStringLiteral("email") : QStringLiteral("tel"), username);
    s.usersById.insert(u.id, u);
    s.userIdByName.insert(username, u.id);
    return s.usersById[u.id];
}

HttpResponse YaokongService::handle(const HttpRequest& r) {
    const QString lang = r.queryValue(QStringLiteral("lang"));
    const QString action = r.queryValue(QStringLiteral("a"));
    // The add_cpqf error uses the same response wrapper as the feedback replies; every other
    // action gets the status form.
    if (lang != QLatin1String("zh") && lang != QLatin1String("en")) {
        // Every call carries the interface language; a missing one is a client fault.
        if (action == QLatin1String("add_cpqf")) {
            JsonWriter resp = JsonWriter::object();
            resp.set(QStringLiteral("result"), false);
            resp.set(QStringLiteral("msg"), "missing or unknown lang (zh or en)");
            return HttpResponse::json(JsonWriter::object().set(QStringLiteral("response"), resp).toJson());
        }
        return status(0, QStringLiteral("missing or unknown lang (zh or en)"));
    }
    const bool en = lang == QLatin1String("en");
    if (action == QLatin1String("getYanZhengCode"))
        return getVerifyCode(r, en);
    if (action == QLatin1String("login"))
        return login(r, en);
    if (action == QLatin1String("get_userinfo"))
        return getUserInfo(r, en);
    if (action == QLatin1String("mody_userinfo"))
        return modifyUserInfo(r, en);
    if (action == QLatin1String("getlist_xinghao"))
        return modelList(en);
    if (action == QLatin1String("daorudaochu"))
        return importExport(r, en);
    if (action == QLatin1String("add_cpqf"))
        return feedback(r, en);
    return status(0, msg(en, "未知操作", "unknown action"));
}

HttpResponse YaokongService::getVerifyCode(const HttpRequest& r, bool en) {
    const QString user = r.queryValue(QStringLiteral("username")).trimmed();
    if (!validAccount(user))
        return status(0, msg(en, "请输入正确的手机号或邮箱", "invalid mobile number or e-mail address"));
    // A verify/code setting makes every code fixed. Otherwise a random number below 1000000 is
    // zero-padded to six digits, e.g. 4217 gives "004217".
    QString code = m_ctx.config.value(QStringLiteral("verify/code")).trimmed();
    if (code.isEmpty())
        code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // Keyed by the trimmed username; a new code replaces the previous one, and the code is also
    // returned in the reply.
    m_ctx.state.verifyCodes.insert(user, code);
    JsonWriter data = JsonWriter::object();
    data.set(QStringLiteral("yzcode"), code);
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), 1);
    o.set(QStringLiteral("msg"), msg(en, "验证码已发送", "verification code sent"));
    o.set(QStringLiteral("data"), data);
    return HttpResponse::json(o.toJson());
}

// nologin must parse as exactly 0 or 1, and the username must not be blank; the account format is
// not checked here.
HttpResponse YaokongService::login(const HttpRequest& r, bool en) {
    const QString user = r.queryValue(QStringLiteral("username")).trimmed();
    const QString yzm = r.queryValue(QStringLiteral("yzm"));
    bool ok = false;
    const int nologin = r.queryValue(QStringLiteral("nologin")).toInt(&ok);
    if (user.isEmpty() || !ok || (nologin != 0 && nologin != 1))
        return status(0, msg(en, "参数错误", "bad parameters"));
    // nologin=1: a fresh login with the code just sent; 0: a remembered user.
    if (nologin == 1 && m_ctx.config.flag(QStringLiteral("web/checkCode"), true) &&
        (yzm.isEmpty() || m_ctx.state.verifyCodes.value(user) != yzm))
        return status(0, msg(en, "验证码错误", "wrong verification code"));
    // Codes are never removed after use, so the same code passes again. nologin=0 or web/checkCode
    // off skips the check, and any username then logs in and is registered.
    const RefState::User& u = userFor(user);

    JsonWriter data = JsonWriter::object();
    const bool fileret = m_ctx.config.flag(QStringLiteral("web/fileret"), true);
    data.set(QStringLiteral("fileret"), fileret);
    data.set(QStringLiteral("userid"), u.id);
    data.set(QStringLiteral("username"), u.username);
    // Each catalogue file that exists is added under its own name with its md5 and URL; missing
    // files are simply left out.
    const QString dir = m_ctx.config.value(QStringLiteral("web/catalogueDir"), QStringLiteral("catalogue"));
    for (const QString& name : catalogueNames()) {
        const FileStore::Entry e = m_ctx.files.lookup(FileStore::Files, dir + QLatin1Char('/') + name);
        if (!e.exists)
            continue;
        JsonWriter f = JsonWriter::object();
        f.set(QStringLiteral("md5"), m_ctx.files.md5(e));
        f.set(QStringLiteral("url"), m_ctx.files.urlFor(FileStore::Files, e.relativePath));
        data.set(name, f);
    }
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), 1);
    o.set(QStringLiteral("msg"), msg(en, "登录成功", "logged in"));
    o.set(QStringLiteral("data"), data);
    return HttpResponse::json(o.toJson());
}

// The profile fields are set beside status, msg and userid. msg is always "ok", whatever the
// language.
HttpResponse YaokongService::getUserInfo(const HttpRequest& r, bool en) {
    const QString id = r.queryValue(QStringLiteral("userid"));
    if (!m_ctx.state.usersById.contains(id))
        return status(0, msg(en, "用户不存在", "unknown user"));
    const RefState::User& u = m_ctx.state.usersById[id];
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), 1);
    o.set(QStringLiteral("msg"), QStringLiteral("ok"));
    o.set(QStringLiteral("userid"), u.id);
    for (const auto& p : u.profile)
        o.set(p.first, p.second);
    return HttpResponse::json(o.toJson());
}

HttpResponse YaokongService::modifyUserInfo(const HttpRequest& r, bool en) {
    const QString id = r.queryValue(QStringLiteral("userid"));
    if (!m_ctx.state.usersById.contains(id))
        return status(0, msg(en, "用户不存在", "unknown user"));
    RefState::User& u = m_ctx.state.usersById[id];
    // username and pwd are absent from the list, so they cannot be changed here. Only parameters
    // present are applied, and a present but empty one clears the field.
    static const char* const editable[] = {"email", "tel", "VX", "QQ", "facebook",
                                           "address", "Date2", "key", "Date"};
    for (const char* f : editable) {
        const QString name = QString::fromLatin1(f);
        if (r.hasQuery(name))
            setProfileValue(u.profile, name, r.queryValue(name));
    }
    return status(1, QStringLiteral("success"));
}

// Ids are 1-based positions as strings, in models/names order, e.g. "1" for the first model.
HttpResponse YaokongService::modelList(bool en) {
    JsonWriter list = JsonWriter::array();
    int i = 0;
    for (const QString& m : m_ctx.config.list(QStringLiteral("models/names"))) {
        JsonWriter item = JsonWriter::object();
        item.set(QStringLiteral("id"), QString::number(++i));
        item.set(QStringLiteral("xinghao"), m);
        list.append(item);
    }
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), 1);
    o.set(QStringLiteral("msg"), msg(en, "成功", "ok"));
    o.set(QStringLiteral("list"), list);
    return HttpResponse::json(o.toJson());
}

HttpResponse YaokongService::importExport(const HttpRequest& r, bool en) {
    const QString model = r.queryValue(QStringLiteral("xinghao"));
    const bool known = m_ctx.config.list(QStringLiteral("models/names")).contains(model);
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), known ? 1 : 0);
    o.set(QStringLiteral("msg"), known ? msg(en, "成功", "ok") : msg(en, "未知型号", "unknown model"));
    // daoru and daochu can be true only for a model listed in models/names and also in
    // models/import or models/export.
    o.set(QStringLiteral("daoru"), known && m_ctx.config.list(QStringLiteral("models/import")).contains(model));
    o.set(QStringLiteral("daochu"), known && m_ctx.config.list(QStringLiteral("models/export")).contains(model));
    return HttpResponse::json(o.toJson());
}

HttpResponse YaokongService::feedback(const HttpRequest& r, bool en) {
    auto reply = [](bool result, const QString& text, int id) {
        JsonWriter resp = JsonWriter::object();
        resp.set(QStringLiteral("result"), result);
        resp.set(QStringLiteral("msg"), text);
        if (id > 0)
            resp.set(QStringLiteral("id"), id);
        return HttpResponse::json(JsonWriter::object().set(QStringLiteral("response"), resp).toJson());
    };
    // The reply wraps result, msg and, when positive, id inside a "response" object.
    if (!m_ctx.state.usersById.contains(r.queryValue(QStringLiteral("userid"))))
        return reply(false, msg(en, "用户不存在", "unknown user"), 0);
    if (r.queryValue(QStringLiteral("xinghao")).isEmpty() || r.queryValue(QStringLiteral("desc")).isEmpty() ||
        r.queryValue(QStringLiteral("qus_type")).isEmpty())
        return reply(false, msg(en, "参数不完整", "model, description and category are required"), 0);
    RefState::Fields f;
    // Every pair except g, m and a is kept, so lang and userid are stored with the feedback.
    for (const auto& q : r.query)
        if (q.first != QLatin1String("g") && q.first != QLatin1String("m") && q.first != QLatin1String("a"))
            f.append(q);
    m_ctx.state.feedback.append(f);
    // The id is the feedback's 1-based position, which starts again from 1 after /_ref/reset.
    return reply(true, msg(en, "提交成功", "submitted"), m_ctx.state.feedback.size());
}
