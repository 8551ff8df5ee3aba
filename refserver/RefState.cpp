/*
 * Turns the services' remembered state into one JSON object with users, verification codes,
 * feedback, uploads and tables; the request log is left out.
 */
#include "refserver/RefState.h"

#include <QJsonArray>

// QJsonObject sorts its keys, so the row's field order is lost, and a later pair with the same
// name overwrites an earlier one.
static QJsonObject fieldsToJson(const RefState::Fields& f) {
    QJsonObject o;
    for (const auto& p : f)
        o.insert(p.first, p.second);
    return o;
}

QJsonObject RefState::toJson() const {
    QJsonObject root;
    QJsonArray users;
    QStringList ids = usersById.keys();
    // The ids are sorted as strings to make the output order stable despite QHash order; as
    // strings, "1001" sorts before "999".
    ids.sort();
    for (const QString& id : ids) {
        const User& u = usersById.value(id);
        QJsonObject o = fieldsToJson(u.profile);
        // userid is inserted after the profile, so it overrides any profile field of that name.
        o.insert(QStringLiteral("userid"), u.id);
        users.append(o);
    }
    root.insert(QStringLiteral("users"), users);
    QJsonObject codes;
    for (auto it = verifyCodes.constBegin(); it != verifyCodes.constEnd(); ++it)
        codes.insert(it.key(), it.value());
    root.insert(QStringLiteral("verifyCodes"), codes);
    QJsonArray fb;
    for (const Fields& f : feedback)
        fb.append(fieldsToJson(f));
    root.insert(QStringLiteral("feedback"), fb);
    QJsonArray up;
    for (const Upload& u : uploads) {
        QJsonObject o;
        o.insert(QStringLiteral("uploadpath"), u.uploadPath);
        o.insert(QStringLiteral("file"), u.fileName);
        o.insert(QStringLiteral("ext"), u.ext);
        o.insert(QStringLiteral("size"), double(u.size));
        o.insert(QStringLiteral("url"), u.url);
        up.append(o);
    }
    root.insert(QStringLiteral("uploads"), up);
    QJsonObject tbl;
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        QJsonArray rows;
        for (const Fields& f : it.value())
            rows.append(fieldsToJson(f));
        tbl.insert(it.key(), rows);
    }
    root.insert(QStringLiteral("tables"), tbl);
    return root;
}
