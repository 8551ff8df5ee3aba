/*
 * Parses an INI catalogue file once into a lower-cased key-to-value hash. While parsing, it
 * records every numeric index that ends a key name, filed under the text before it. The
 * constructor reads and decodes the file, then parse() splits it into logical lines. Keys pass
 * through unescapeKey and values through unescapeValue, and recordIndexes stores each key's
 * indexes. Afterwards text(), integer() and count() only look things up. count() shares one
 * allowance of absent items across all calls on the object and caches its answers by key. A file
 * that fails to read leaves everything empty, so every text is empty and every count is 0.
 */
#include "data/IniCatalogue.h"

#include "platform/RegularFile.h"

#include <QDebug>
#include <QTextCodec>

#include <algorithm>

IniCatalogue::IniCatalogue(const QString& path, const char* codecName) {
    QByteArray bytes;
    const RegularFile::Status status = RegularFile::read(path, MaxFileSize, &bytes);
    // Any failure returns before parse(), leaving an empty catalogue; only failures other than a
    // missing file are logged.
    if (status != RegularFile::Status::Ok) {
        if (status != RegularFile::Status::Missing)
            qWarning().noquote() << "catalogue not read:" << RegularFile::describe(status, path, MaxFileSize);
        return;
    }
    // Files saved on Windows often begin with a UTF-8 byte-order mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // If the named codec is not available, the bytes are decoded as UTF-8.
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    parse(codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes));
    // present() relies on each index vector being ascending and duplicate-free for its upper_bound
    // cut, and the same index can be recorded by several keys, e.g. Direct3/name and
    // Direct3/photo.
    for (QVector<int>& v : m_indexes) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
}

// Absent keys, blanks and non-numeric texts all give 0; a negative number is returned as it is,
// and count() treats it as 0.
int IniCatalogue::integer(const QString& key) const {
    bool ok = false;
    const int v = text(key).trimmed().toInt(&ok);
    return ok ? v : 0;
}

int IniCatalogue::count(const QString& key, const QStringList& itemPrefixes) const {
    const QString lower = key.toLower();
    // The cache is keyed only by the count key, so a later call with different prefixes gets the
    // first answer and spends no allowance again.
    const auto known = m_counts.constFind(lower);
    if (known != m_counts.cend())
        return *known;
    const int n = integer(key);
    int granted = 0;
    if (n > 0) {
        // Walk the indexes the file holds, in order, as far as the absent
        // items before each one can still be paid for; then go on over
        // absent items with what is left, up to n.
        const QVector<int> held = present(itemPrefixes, n);
        // Example with allowance 1000, n=5 and held [1,2,5]: all three are reached (the absent
        // items before 5 number 5-3=2), last=5, left=998, granted=5 and the allowance drops by 2.
        // With allowance 3, n=100 and held [1,10]: only 1 is reached because 10 needs 8 absent
        // items, left=3, granted=4 and the allowance falls to 0.
        int covered = 0; // held indexes reached
        while (covered < held.size() && held.at(covered) - (covered + 1) <= m_allowance)
            ++covered;
        const int last = covered == 0 ? 0 : held.at(covered - 1);
        const int left = m_allowance - (last - covered);
        granted = int(qMin<qint64>(n, qint64(last) + left));
        // Only the absent items among the granted ones are charged; held indexes beyond the
        // reached ones are not counted.
        m_allowance -= granted - covered;
        if (granted < n && !m_cutLogged) {
            m_cutLogged = true; // once per file: a hostile file could name thousands
            qWarning().noquote() << "catalogue count cut down:" << key << n << "->" << granted;
        }
    }
    m_counts.insert(lower, granted);
    return granted;
}

QVector<int> IniCatalogue::present(const QStringList& itemPrefixes, int upTo) const {
    QVector<int> all;
    for (const QString& prefix : itemPrefixes) {
        // Prefixes are matched lower-cased because recordIndexes stores prefixes of lower-cased
        // keys; upper_bound keeps the indexes up to and including upTo.
        const QVector<int> seen = m_indexes.value(prefix.toLower());
        all.append(seen.mid(0, int(std::upper_bound(seen.cbegin(), seen.cend(), upTo) - seen.cbegin())));
    }
    if (itemPrefixes.size() > 1) {
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
    }
    return all;
}

QString IniCatalogue::unescapeKey(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // "%UXXXX" with four hex digits gives that UTF-16 unit, and "%XX" with two gives that
        // code. If %U's digits fail, the two characters after % are tried, and if that fails too
        // the % is kept as is.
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
        // Backslashes become slashes, so a key written with "\" separators addresses the same
        // group path as one written with "/".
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
    // Example: `a , "b "` gives items "a" and "b " and returns "a,b ". The unquoted item loses its
    // trailing blanks at the comma, while the quoted one keeps its inner blank.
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
        // A backslash as the last character ends parsing with nothing added.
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
            // Up to eight hex digits are read and only the low 16 bits are kept; "\x" with no
            // digits adds nothing.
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
                // Octal takes any number of digits 0-7, also truncated to 16 bits.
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
            // An unquoted item loses its trailing blanks; the blanks before each item were already
            // skipped.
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
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Cuts a line at a ";" that is outside quotes and not escaped.
int commentStart(const QString& line) {
    // A backslash skips the character after it, so an escaped quote or ";" neither toggles quoting
    // nor cuts the line.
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
    // An odd number of trailing backslashes means the last one is unescaped: "a\" continues, "a\\"
    // does not.
    int n = 0;
    for (int i = line.size() - 1; i >= 0 && line.at(i) == QLatin1Char('\\'); --i)
        ++n;
    return n % 2 == 1;
}
} // namespace

// Every index a key holds: a run of ASCII digits that ends a name, written
// without leading zeros and small enough for an int ("treeinfo12/content3"
// holds 12 after "treeinfo" and 3 after "treeinfo12/content").
void IniCatalogue::recordIndexes(const QString& key) {
    constexpr int MaxDigits = 9;
    const int size = key.size();
    int i = 0;
    while (i < size) {
        if (!isAsciiDigit(key.at(i))) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < size && isAsciiDigit(key.at(i)))
            ++i;
        const bool endsName = i == size || key.at(i) == QLatin1Char('/');
        // Skipped runs include digits at the very start, runs followed by another name character
        // (such as "a12b"), runs longer than nine digits, which could overflow int, and runs with
        // a leading zero (such as "05").
        if (start == 0 || !endsName || i - start > MaxDigits || key.at(start) == QLatin1Char('0'))
            continue;
        int value = 0;
        for (int d = start; d < i; ++d)
            value = value * 10 + (key.at(d).unicode() - '0');
        // The prefix is the lower-cased text before the digits, which is the form present() looks
        // up.
        m_indexes[key.left(start)].append(value);
    }
}

void IniCatalogue::parse(const QString& text) {
    QString group;
    const QChar* data = text.constData();
    const int size = text.size();
    m_values.reserve(size / 24); // about one key per short line
    int pos = 0;
    // Accepts "\n", "\r" and "\r\n" endings, and moves pos past the ending.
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
            // Keys in [General] belong to no group, matching the settings library; an unclosed "["
            // takes the rest of the line as the group name.
            if (group.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                group.clear();
            continue;
        }
        int eq = b;
        while (eq < e && d[eq] != QLatin1Char('='))
            ++eq;
        // A line without "=" or with nothing before it is ignored.
        if (eq == b || eq == e)
            continue;
        QString key = QString(d + b, eq - b).trimmed();
        if (key.contains(QLatin1Char('%')) || key.contains(QLatin1Char('\\')))
            key = unescapeKey(key);
        if (key.isEmpty())
            continue;
        const QString full = (group.isEmpty() ? key : group + QLatin1Char('/') + key).toLower();
        recordIndexes(full);
        // A later duplicate key replaces the earlier value; keys are stored lower-cased, which is
        // why text() lower-cases its argument.
        m_values.insert(full, unescapeValue(QString(d + eq + 1, e - eq - 1)));
    }
}
