#include "net/MimeContentFormatter.h"

MimeContentFormatter::MimeContentFormatter(int maxLength) {
    setMaxLength(maxLength);
}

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
    const int n = data.size();
    const char* in = data.constData();
    // At most three output bytes per input byte; written through a pointer
    // because this runs once per byte of large bodies.
    QByteArray out(n * 3, Qt::Uninitialized);
    char* o = out.data();
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '\r' || c == '\n') {
            *o++ = '\r';
            *o++ = '\n';
            if (c == '\r' && i + 1 < n && in[i + 1] == '\n')
                ++i;
            continue;
        }
        bool literal = (c >= 33 && c <= 126 && c != '=');
        if (c == ' ' || c == '\t')
            literal = !(i + 1 == n || in[i + 1] == '\r' || in[i + 1] == '\n');
        if (literal) {
            *o++ = static_cast<char>(c);
        } else {
            *o++ = '=';
            *o++ = hex[c >> 4];
            *o++ = hex[c & 0x0F];
        }
    }
    out.truncate(static_cast<int>(o - out.constData()));
    return out;
}
