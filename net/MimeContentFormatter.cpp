#include "net/MimeContentFormatter.h"

MimeContentFormatter::MimeContentFormatter(int maxLength) { setMaxLength(maxLength); }

void MimeContentFormatter::setMaxLength(int length) {
    // A soft break needs room for one escape plus "=" on the line.
    m_maxLength = length < 4 ? 4 : length;
}

QByteArray MimeContentFormatter::format(const QByteArray& content, bool quotedPrintable) const {
    QByteArray out;
    if (!quotedPrintable) {
        const int n = content.size();
        out.reserve(n + (n / m_maxLength + 1) * 2);
        for (int pos = 0; pos < n; pos += m_maxLength) {
            if (pos > 0)
                out.append("\r\n", 2);
            out.append(content.constData() + pos, qMin(m_maxLength, n - pos));
        }
        return out;
    }

    out.reserve(content.size() + content.size() / (m_maxLength - 1) * 3 + 8);
    const char* data = content.constData();
    const int n = content.size();
    int start = 0;
    while (start <= n) {
        int end = content.indexOf("\r\n", start);
        if (end < 0)
            end = n;
        appendQuotedPrintableLine(out, data + start, end - start);
        if (end == n)
            break;
        out.append("\r\n", 2);
        start = end + 2;
    }
    return out;
}

void MimeContentFormatter::appendQuotedPrintableLine(QByteArray& out, const char* line, int length) const {
    // Every line that continues ends with "=", so it may carry maxLength - 1 characters.
    const int room = m_maxLength - 1;
    while (length > m_maxLength) {
        int cut = room;
        // Hex digits are never "=", so any "=" here starts an escape.
        if (line[cut - 1] == '=')
            cut -= 1;
        else if (line[cut - 2] == '=')
            cut -= 2;
        out.append(line, cut);
        out.append("=\r\n", 3);
        line += cut;
        length -= cut;
    }
    out.append(line, length);
}

QByteArray MimeContentFormatter::quotedPrintable(const QByteArray& data) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(data.size() + data.size() / 4);
    const int n = data.size();
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(data.at(i));
        if (c == '\r' || c == '\n') {
            out.append("\r\n", 2);
            if (c == '\r' && i + 1 < n && data.at(i + 1) == '\n')
                ++i;
            continue;
        }
        bool literal = (c >= 33 && c <= 126 && c != '=');
        if (c == ' ' || c == '\t') {
            const bool atLineEnd = (i + 1 == n) || data.at(i + 1) == '\r' || data.at(i + 1) == '\n';
            literal = !atLineEnd;
        }
        if (literal) {
            out.append(static_cast<char>(c));
        } else {
            out.append('=');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0x0F]);
        }
    }
    return out;
}
