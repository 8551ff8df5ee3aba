#include "data/IniCatalogue.h"

#include <QDebug>
#include <QFile>
#include <QTextCodec>

IniCatalogue::IniCatalogue(const QString& path, const char* codecName) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    const QByteArray bytes = file.readAll();
    parse(codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes));
}

int IniCatalogue::integer(const QString& key) const {
    bool ok = false;
    const int v = text(key).trimmed().toInt(&ok);
    return ok ? v : 0;
}

int IniCatalogue::count(const QString& key) const {
    const int n = integer(key);
    if (n <= 0)
        return 0;
    const int limit = m_largestIndex + CountSlack;
    if (n > limit) {
        qWarning().noquote() << "catalogue count cut down:" << key << n << "->" << limit;
        return limit;
    }
    return n;
}

QString IniCatalogue::unescapeKey(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('%') && i + 2 < raw.size()) {
            bool ok = false;
            if (raw.at(i + 1) == QLatin1Char('U') && i + 5 < raw.size()) {
                const ushort u = raw.mid(i + 2, 4).toUShort(&ok, 16);
                if (ok) {
                    out += QChar(u);
                    i += 5;
                    continue;
                }
            }
            const ushort b = raw.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(b);
                i += 2;
                continue;
            }
        }
        out += (c == QLatin1Char('\\')) ? QLatin1Char('/') : c;
    }
    return out;
}

QString IniCatalogue::unescapeValue(const QString& raw) {
    // Most values need no unescaping: only the surrounding blanks go.
    bool plain = true;
    for (const QChar c : raw) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char(',')) {
            plain = false;
            break;
        }
    }
    if (plain) {
        int b = 0, e = raw.size();
        while (b < e && (raw.at(b) == QLatin1Char(' ') || raw.at(b) == QLatin1Char('\t')))
            ++b;
        while (e > b && (raw.at(e - 1) == QLatin1Char(' ') || raw.at(e - 1) == QLatin1Char('\t')))
            --e;
        return raw.mid(b, e - b);
    }
    QStringList items;
    QString current;
    bool quotedNow = false;  // inside "..."
    bool wasQuoted = false;  // the current item had quotes: keep its trailing blanks
    bool isList = false;
    auto chopTrailing = [](QString& s) {
        int n = s.size();
        while (n > 0 && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QLatin1Char('\t')))
            --n;
        s.truncate(n);
    };
    int i = 0;
    const int len = raw.size();
    auto skipBlanks = [&] {
        while (i < len && (raw.at(i) == QLatin1Char(' ') || raw.at(i) == QLatin1Char('\t')))
            ++i;
    };
    skipBlanks();
    while (i < len) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\')) {
            if (++i >= len)
                break;
            const QChar e = raw.at(i++);
            switch (e.unicode()) {
            case 'a': current += QChar(7); break;
            case 'b': current += QChar(8); break;
            case 'f': current += QChar(12); break;
            case 'n': current += QChar(10); break;
            case 'r': current += QChar(13); break;
            case 't': current += QChar(9); break;
            case 'v': current += QChar(11); break;
            case '"': case '?': case '\'': case '\\': current += e; break;
            case 'x': {
                uint v = 0;
                int digits = 0;
                while (i < len && digits < 8) {
                    const ushort h = raw.at(i).toLower().unicode();
                    const int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : -1;
                    if (d < 0)
                        break;
                    v = (v << 4) + static_cast<uint>(d);
                    ++i;
                    ++digits;
                }
                if (digits > 0)
                    current += QChar(static_cast<ushort>(v & 0xFFFF));
                break;
            }
            default:
                if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                    uint v = static_cast<uint>(e.unicode() - '0');
                    while (i < len && raw.at(i) >= QLatin1Char('0') && raw.at(i) <= QLatin1Char('7'))
                        v = (v << 3) + static_cast<uint>(raw.at(i++).unicode() - '0');
                    current += QChar(static_cast<ushort>(v & 0xFFFF));
                }
                // any other escaped character is dropped
                break;
            }
        } else if (c == QLatin1Char('"')) {
            ++i;
            wasQuoted = true;
            quotedNow = !quotedNow;
            if (!quotedNow)
                skipBlanks();
        } else if (c == QLatin1Char(',') && !quotedNow) {
            if (!wasQuoted)
                chopTrailing(current);
            isList = true;
            items << current;
            current.clear();
            wasQuoted = false;
            ++i;
            skipBlanks();
        } else {
            current += c;
            ++i;
        }
    }
    if (!wasQuoted)
        chopTrailing(current);
    if (!isList)
        return current;
    items << current;
    return items.join(QLatin1Char(','));
}

namespace {
// The number at the end of a name ("bin12" -> 12), or 0.
int trailingNumber(const QString& name) {
    int d = name.size();
    while (d > 0 && name.at(d - 1).isDigit())
        --d;
    int v = 0;
    for (int i = qMax(d, name.size() - 9); i < name.size(); ++i)
        v = v * 10 + (name.at(i).unicode() - '0');
    return v;
}
} // namespace

namespace {
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Cuts a line at a ";" that is outside quotes and not escaped.
int commentStart(const QString& line) {
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            return i;
    }
    return line.size();
}

// Whether the line ends in a backslash that escapes the line break.
bool continues(const QString& line) {
    int n = 0;
    for (int i = line.size() - 1; i >= 0 && line.at(i) == QLatin1Char('\\'); --i)
        ++n;
    return n % 2 == 1;
}
} // namespace

void IniCatalogue::parse(const QString& text) {
    QString group;
    const QChar* data = text.constData();
    const int size = text.size();
    m_values.reserve(size / 24); // about one key per short line
    int pos = 0;
    auto nextPhysicalLine = [&]() {
        int end = pos;
        while (end < size && data[end] != QLatin1Char('\n') && data[end] != QLatin1Char('\r'))
            ++end;
        QString line(data + pos, end - pos);
        pos = end;
        if (pos < size && data[pos] == QLatin1Char('\r'))
            ++pos;
        if (pos < size && data[pos] == QLatin1Char('\n'))
            ++pos;
        return line;
    };
    while (pos < size) {
        QString line = nextPhysicalLine();
        // An escaped line break joins the next line to this one.
        while (continues(line) && pos < size) {
            line.chop(1);
            line += nextPhysicalLine();
        }
        line.truncate(commentStart(line));
        int b = 0, e = line.size();
        while (b < e && isBlank(line.at(b)))
            ++b;
        while (e > b && isBlank(line.at(e - 1)))
            --e;
        if (b == e)
            continue;
        const QChar* d = line.constData();
        if (d[b] == QLatin1Char('[')) {
            int close = b + 1;
            while (close < e && d[close] != QLatin1Char(']'))
                ++close;
            group = unescapeKey(QString(d + b + 1, close - b - 1).trimmed());
            if (group.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                group.clear();
            m_largestIndex = qMax(m_largestIndex, trailingNumber(group));
            continue;
        }
        int eq = b;
        while (eq < e && d[eq] != QLatin1Char('='))
            ++eq;
        if (eq == b || eq == e)
            continue;
        QString key = QString(d + b, eq - b).trimmed();
        if (key.contains(QLatin1Char('%')) || key.contains(QLatin1Char('\\')))
            key = unescapeKey(key);
        if (key.isEmpty())
            continue;
        // Track the largest trailing index of any key or group: it bounds every count.
        m_largestIndex = qMax(m_largestIndex, trailingNumber(key));
        const QString full = group.isEmpty() ? key : group + QLatin1Char('/') + key;
        m_values.insert(full, unescapeValue(QString(d + eq + 1, e - eq - 1)));
    }
}
