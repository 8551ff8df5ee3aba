/*
 * Answers queryTable, insertTable and modyTable on named in-memory tables kept in RefState. handle
 * checks tablename against the configured or default names and parses an optional single-equality
 * where. It collects every non-reserved query pair as the fields to write, then acts according to
 * a. Replies carry status 1 or 0 with msg, except a query, which carries list.
 */
#include "refserver/TableService.h"

#include "refserver/JsonWriter.h"
#include "refserver/RefContext.h"

namespace {

HttpResponse statusReply(int status, const QString& text) {
    JsonWriter o = JsonWriter::object();
    o.set(QStringLiteral("status"), status);
    o.set(QStringLiteral("msg"), text);
    return HttpResponse::json(o.toJson(false));
}

// Reserved parameters never become fields, so a column named "where" or "lang" can never be
// written.
bool isReserved(const QString& k) {
    return k == QLatin1String("g") || k == QLatin1String("m") || k == QLatin1String("a") ||
           k == QLatin1String("tablename") || k == QLatin1String("where") || k == QLatin1String("lang");
}

// The first pair with that name wins. A missing field yields a null string, which compares equal
// to an empty value, so "where=Field=" matches rows that lack Field.
QString fieldOf(const RefState::Fields& row, const QString& name) {
    for (const auto& p : row)
        if (p.first == name)
            return p.second;
    return QString();
}

} // namespace

TableService::TableService(RefContext& context) : m_ctx(context) {}

HttpResponse TableService::handle(const HttpRequest& r) {
    const QString action = r.queryValue(QStringLiteral("a"));
    const QString table = r.queryValue(QStringLiteral("tablename"));
    // A tables/names key that is present but empty makes every table unknown; the defaults apply
    // only when the key is absent.
    const QStringList known = m_ctx.config.has(QStringLiteral("tables/names"))
                                  ? m_ctx.config.list(QStringLiteral("tables/names"))
                                  : QStringList{QStringLiteral("CodeProduct"), QStringLiteral("ProductWidget"),
                                                QStringLiteral("PersonInfo")};
    if (!known.contains(table))
        return statusReply(0, QStringLiteral("unknown table"));

    // "where=Field=Value": one equality; absent means every row.
    QString whereField, whereValue;
    const bool hasWhere = r.hasQuery(QStringLiteral("where"));
    if (hasWhere) {
        const QString w = r.queryValue(QStringLiteral("where"));
        const int eq = w.indexOf(QLatin1Char('='));
        // Rejects a where with no "=" (-1) or an empty field name ("=x", 0). The value keeps any
        // further "=": "a=b=c" matches field a against "b=c".
        if (eq <= 0)
            return statusReply(0, QStringLiteral("where must be Field=Value"));
        whereField = w.left(eq);
        whereValue = w.mid(eq + 1);
    }
    auto matches = [&](const RefState::Fields& row) {
        return !hasWhere || fieldOf(row, whereField) == whereValue;
    };
    RefState::Fields fields;
    for (const auto& q : r.query)
        if (!isReserved(q.first))
            fields.append(q);

    // operator[] creates the table on first use, so a query on a known table that was never
    // written returns an empty list.
    QList<RefState::Fields>& rows = m_ctx.state.tables[table];
    if (action == QLatin1String("queryTable")) {
        JsonWriter list = JsonWriter::array();
        for (const RefState::Fields& row : rows) {
            if (!matches(row))
                continue;
            JsonWriter item = JsonWriter::object();
            for (const auto& p : row)
                item.set(p.first, p.second);
            list.append(item);
        }
        JsonWriter o = JsonWriter::object();
        o.set(QStringLiteral("list"), list);
        o.set(QStringLiteral("msg"), "success");
        // Slashes stay plain: the client only decodes \u escapes.
        return HttpResponse::json(o.toJson(false));
    }
    if (action == QLatin1String("insertTable")) {
        if (fields.isEmpty())
            return statusReply(0, QStringLiteral("nothing to insert"));
        // The row keeps its fields in query order, and inserting the same fields twice stores two
        // rows.
        rows.append(fields);
        return statusReply(1, QStringLiteral("success"));
    }
    // Every matching row is updated. Each field overwrites all same-named pairs in the row or is
    // appended when absent, and changed counts rows, not fields.
    if (action == QLatin1String("modyTable")) {
        if (!hasWhere || fields.isEmpty())
            return statusReply(0, QStringLiteral("modyTable needs where and a field to set"));
        int changed = 0;
        for (RefState::Fields& row : rows) {
            if (!matches(row))
                continue;
            for (const auto& f : fields) {
                bool set = false;
                for (auto& p : row) {
                    if (p.first == f.first) {
                        p.second = f.second;
                        set = true;
                    }
                }
                if (!set)
                    row.append(f);
            }
            ++changed;
        }
        if (changed == 0)
            return statusReply(0, QStringLiteral("no matching row"));
        return statusReply(1, QStringLiteral("success"));
    }
    return statusReply(0, QStringLiteral("unknown table action"));
}
