/*
 * Builds MIME messages and parts, renders them to text, and checks both the raw bytes and what
 * mailtest::parseMessage reports back as a JSON object: subject, mailboxes, header names, defects,
 * and parts whose payloads arrive base64-wrapped. The helpers in the anonymous namespace split a
 * rendering at its first empty line into header block and body, and unwrap payloads from that
 * JSON. Each data-driven slot is paired with a _data table of the same name that it reads through
 * QFETCH. Parts are created on the test's stack and handed to addPart by pointer before the
 * message is rendered with toString or render.
 */
#include "net/EmailAddress.h"
#include "net/MimeContentFormatter.h"
#include "net/MimeHtml.h"
#include "net/MimeMessage.h"
#include "net/MimeMultiPart.h"
#include "net/MimePart.h"
#include "net/MimeText.h"
#include "tests/net/MailTestSupport.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using mailtest::parseMessage;

namespace {

QByteArray headerBlock(const QByteArray& message) {
    return message.left(message.indexOf("\r\n\r\n") + 2);
}

// Everything after the first empty line. For "H: v\r\n\r\nxyz" the separator starts at 4, so
// mid(8) yields "xyz".
QByteArray bodyOf(const QByteArray& partText) {
    return partText.mid(partText.indexOf("\r\n\r\n") + 4);
}

// The [display name, address] pair in which the parsed JSON lists each mailbox of From, To and Cc.
QJsonArray mailbox(const QString& name, const QString& address) {
    return QJsonArray{name, address};
}

// The parser hands each part's decoded content back as base64 text; this removes that wrapper for
// the part at the given index, so binary payloads compare byte for byte. An index past the last
// part yields an empty array.
QByteArray payloadOf(const QJsonObject& parsed, int part) {
    return QByteArray::fromBase64(parsed.value(QStringLiteral("parts"))
                                      .toArray()
                                      .at(part)
                                      .toObject()
                                      .value(QStringLiteral("payload"))
                                      .toString()
                                      .toLatin1());
}

// Text line breaks as quoted-printable carries them: every break becomes CRLF.
QByteArray withCrlf(QByteArray text) {
    // CRLF is folded to LF first so the last step cannot double it, then lone CR becomes LF, then
    // every LF becomes CRLF: "a\r\nb\rc\nd" goes through "a\nb\nc\nd" to "a\r\nb\r\nc\r\nd".
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    text.replace("\n", "\r\n");
    return text;
}

} // namespace

// Each private slot is one QtTest case; a slot named X_data fills the rows that X reads, and
// initTestCase runs once before all of them.
class TestMimeMessage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void addressHeaders();
    void encodedHeaders_data();
    void encodedHeaders();
    void headerLineBreaks_data();
    void headerLineBreaks();
    void partHeaders_data();
    void partHeaders();
    void base64Content_data();
    void base64Content();
    void quotedPrintable_data();
    void quotedPrintable();
    void multipartTypes_data();
    void multipartTypes();
    void multipartLayout();
};

void TestMimeMessage::initTestCase() {
    // A failing check in initTestCase stops the whole run, so the install hint is shown once
    // instead of every parseMessage-based case failing on its own.
    QVERIFY2(!mailtest::python().isEmpty(), "needs python3 with aiosmtpd (Debian package python3-aiosmtpd)");
}

// Pins the exact order and form of the top-level headers: a named mailbox renders as Name
// <address>, an unnamed one as <address>, several To recipients are joined by comma and blank, Cc
// gets its own line, and a Bcc recipient appears nowhere in the text.
void TestMimeMessage::addressHeaders() {
    MimeMessage message;
    message.setSender(EmailAddress(QStringLiteral("service@korvex.test"), QStringLiteral("Korvex Service")));
    message.addRecipient(EmailAddress(QStringLiteral("a@korvex.test"), QStringLiteral("Alice")));
    // The first recipient, added without a type, lands on the same To line as this explicit To
    // one.
    message.addRecipient(EmailAddress(QStringLiteral("b@korvex.test")), MimeMessage::To);
    message.addRecipient(EmailAddress(QStringLiteral("c@korvex.test"), QStringLiteral("Carol")),
                         MimeMessage::Cc);
    message.addRecipient(EmailAddress(QStringLiteral("hidden@korvex.test")), MimeMessage::Bcc);
    message.setSubject(QStringLiteral("Repair request"));
    // Even with a single part, the rendering declares multipart/related, which the expected prefix
    // checks up to the boundary parameter.
    MimeHtml html(QStringLiteral("<p>x</p>"));
    message.addPart(&html);

    const QByteArray text = message.toString().toUtf8();
    // On failure the first 300 bytes of the rendering are printed.
    QVERIFY2(text.startsWith("From: Korvex Service <service@korvex.test>\r\n"
                             "To: Alice <a@korvex.test>, <b@korvex.test>\r\n"
                             "Cc: Carol <c@korvex.test>\r\n"
                             "Subject: Repair request\r\n"
                             "MIME-Version: 1.0\r\n"
                             "Content-Type: multipart/related; boundary="),
             text.left(300).constData());
    QVERIFY(!text.contains("hidden@korvex.test"));

    // With no subject and no part, an empty Subject line still follows To directly.
    MimeMessage bare;
    bare.setSender(EmailAddress(QStringLiteral("s@korvex.test")));
    bare.addRecipient(EmailAddress(QStringLiteral("a@korvex.test")));
    const QByteArray bareText = bare.toString().toUtf8();
    QVERIFY2(bareText.startsWith("From: <s@korvex.test>\r\nTo: <a@korvex.test>\r\nSubject: \r\n"),
             bareText.constData());
}

// Rows: the header encoding as an int, the display name used for sender, first To and Cc, the
// subject, and the exact Subject line expected; an empty subjectLine means only the parser round
// trip is checked.
void TestMimeMessage::encodedHeaders_data() {
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QByteArray>("subjectLine");

    const QString cn = QStringLiteral("张三");
    const QString subject = QStringLiteral("Korvex科技");
    // 8bit writes the subject's UTF-8 bytes without any encoded word.
    QTest::newRow("8bit, raw UTF-8") << int(MimePart::_8Bit) << cn << subject
                                     << QByteArray("Subject: ") + subject.toUtf8() + "\r\n";
    // Base64 puts the whole UTF-8 subject into one encoded word with the B marker.
    QTest::newRow("base64") << int(MimePart::Base64) << cn << subject
                            << QByteArray("Subject: =?utf-8?B?") + subject.toUtf8().toBase64() + "?=\r\n";
    // Q encoding escapes the colon as =3A and writes each blank as an underscore, so "Re: a b"
    // becomes Re=3A_a_b.
    QTest::newRow("quoted-printable: colon and blank")
        << int(MimePart::QuotedPrintable) << QStringLiteral("Li Si") << QStringLiteral("Re: a b")
        << QByteArray("Subject: =?utf-8?Q?Re=3A_a_b?=\r\n");
    // These punctuation characters must pass through Q encoding unescaped.
    QTest::newRow("quoted-printable: printable ASCII stays")
        << int(MimePart::QuotedPrintable) << QStringLiteral("J. Doe") << QStringLiteral("a.b,c@d(e)")
        << QByteArray("Subject: =?utf-8?Q?a.b,c@d(e)?=\r\n");
    // Underscore, "?=" and "=" have a meaning inside an encoded word, so their exact escaping is
    // left open; the parser must still read back the original name and subject.
    QTest::newRow("quoted-printable: characters with a meaning inside encoded words")
        << int(MimePart::QuotedPrintable) << QStringLiteral("a_b ?= c") << QStringLiteral("x_y?=z 100%=")
        << QByteArray();
    QTest::newRow("quoted-printable: Chinese")
        << int(MimePart::QuotedPrintable) << cn << subject << QByteArray();
    // A comma or angle bracket in a display name could split or end a mailbox; only the parsed
    // round trip is checked.
    QTest::newRow("8bit, name with comma and angle bracket")
        << int(MimePart::_8Bit) << QStringLiteral("Zhang, San <boss>") << QStringLiteral("a, b")
        << QByteArray();
    // Quote and backslash in a display name must come back unchanged from the parser.
    QTest::newRow("8bit, name with quote and backslash")
        << int(MimePart::_8Bit) << QStringLiteral("a \"b\" \\c") << QStringLiteral("s") << QByteArray();
}

// The same name fills three headers, next to a plain second To recipient, so the check also covers
// an encoded mailbox followed by a comma and another one.
void TestMimeMessage::encodedHeaders() {
    QFETCH(int, encoding);
    QFETCH(QString, name);
    QFETCH(QString, subject);
    QFETCH(QByteArray, subjectLine);

    MimeMessage message;
    message.setHeaderEncoding(static_cast<MimePart::Encoding>(encoding));
    message.setSender(EmailAddress(QStringLiteral("s@korvex.test"), name));
    message.addRecipient(EmailAddress(QStringLiteral("a@korvex.test"), name));
    message.addRecipient(EmailAddress(QStringLiteral("b@korvex.test"), QStringLiteral("Bob")));
    message.addRecipient(EmailAddress(QStringLiteral("c@korvex.test"), name), MimeMessage::Cc);
    message.setSubject(subject);
    MimeText text(QStringLiteral("body"));
    message.addPart(&text);
    const QByteArray rendered = message.toString().toUtf8();

    // The leading CRLF anchors the match at the start of a header line.
    if (!subjectLine.isEmpty())
        QVERIFY2(headerBlock(rendered).contains("\r\n" + subjectLine), headerBlock(rendered).constData());

    QString error;
    // If parsing yields an empty object, the error text from parseMessage becomes the failure
    // message.
    const QJsonObject parsed = parseMessage(rendered, &error);
    QVERIFY2(!parsed.isEmpty(), qPrintable(error));
    QCOMPARE(parsed.value(QStringLiteral("subject")).toString(), subject);
    QCOMPARE(parsed.value(QStringLiteral("from")).toArray(),
             QJsonArray{mailbox(name, QStringLiteral("s@korvex.test"))});
    QCOMPARE(parsed.value(QStringLiteral("to")).toArray(),
             (QJsonArray{mailbox(name, QStringLiteral("a@korvex.test")),
                         mailbox(QStringLiteral("Bob"), QStringLiteral("b@korvex.test"))}));
    QCOMPARE(parsed.value(QStringLiteral("cc")).toArray(),
             QJsonArray{mailbox(name, QStringLiteral("c@korvex.test"))});
}

// Each row puts a CR, LF or CRLF followed by a fake Bcc line into one header value, for each of
// the three header encodings; the subject row adds an empty line and HTML as well, to try to start
// the body early. The recipient-address row is only tried with 8bit.
void TestMimeMessage::headerLineBreaks_data() {
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("recipientName");
    QTest::addColumn<QString>("recipientAddress");
    QTest::addColumn<QString>("subject");

    const QString plain = QStringLiteral("Plain");
    const QString address = QStringLiteral("a@korvex.test");
    // Rows are tagged with the numeric enum value, since the loop has no names for the encodings.
    for (int enc : {int(MimePart::_8Bit), int(MimePart::Base64), int(MimePart::QuotedPrintable)}) {
        const QByteArray tag = "encoding " + QByteArray::number(enc) + ": ";
        QTest::newRow(tag + "subject") << enc << plain << plain << address
                                       << QStringLiteral("Hi\r\nBcc: victim@evil.test\r\n\r\n<p>forged</p>");
        QTest::newRow(tag + "sender name")
            << enc << QStringLiteral("Eve\nBcc: victim@evil.test") << plain << address << QStringLiteral("s");
        QTest::newRow(tag + "recipient name")
            << enc << plain << QStringLiteral("Eve\rBcc: victim@evil.test") << address << QStringLiteral("s");
    }
    QTest::newRow("recipient address")
        << int(MimePart::_8Bit) << plain << plain
        << QStringLiteral("a@korvex.test>\r\nBcc: <victim@evil.test") << QStringLiteral("s");
}

// Whatever the encoding and whichever value carries the line breaks, the rendering must keep
// exactly the expected headers in order and a single HTML part holding the real body.
void TestMimeMessage::headerLineBreaks() {
    QFETCH(int, encoding);
    QFETCH(QString, senderName);
    QFETCH(QString, recipientName);
    QFETCH(QString, recipientAddress);
    QFETCH(QString, subject);

    MimeMessage message;
    message.setHeaderEncoding(static_cast<MimePart::Encoding>(encoding));
    message.setSender(EmailAddress(QStringLiteral("s@korvex.test"), senderName));
    message.addRecipient(EmailAddress(recipientAddress, recipientName));
    message.setSubject(subject);
    MimeHtml html(QStringLiteral("<p>real</p>"));
    message.addPart(&html);
    const QByteArray rendered = message.toString().toUtf8();

    const QJsonObject parsed = parseMessage(rendered);
    QStringList names;
    for (const QJsonValue& v : parsed.value(QStringLiteral("header_names")).toArray())
        names << v.toString();
    // Any extra name here, such as Bcc, would mean a line break in some value started a new header
    // line.
    QCOMPARE(names, (QStringList{"From", "To", "Subject", "MIME-Version", "Content-Type",
                                 "Content-Transfer-Encoding"}));
    const QJsonArray parts = parsed.value(QStringLiteral("parts")).toArray();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(payloadOf(parsed, 0), QByteArray("<p>real</p>"));
    // The value is kept, only without its line breaks.
    QVERIFY(!headerBlock(rendered).contains("\r\n\r\n"));
    // Counting over the whole rendering, not just the header block, also catches a Bcc line that
    // ended up in the body.
    QCOMPARE(rendered.count("\r\nBcc:"), 0);
}

// Expected header block of a single part, up to and including the empty line, for each kind built
// in partHeaders.
void TestMimeMessage::partHeaders_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("text") << "text"
                          << QByteArray("Content-Type: text/plain; charset=utf-8\r\n"
                                        "Content-Transfer-Encoding: 8bit\r\n\r\n");
    QTest::newRow("html") << "html"
                          << QByteArray("Content-Type: text/html; charset=utf-8\r\n"
                                        "Content-Transfer-Encoding: 8bit\r\n\r\n");
    // The content name is quoted because it contains a blank, and the id is written in angle
    // brackets although it is set without them.
    QTest::newRow("named base64 part with id")
        << "file"
        << QByteArray("Content-Type: application/octet-stream; name=\"model 1.kvdll\"\r\n"
                      "Content-Transfer-Encoding: base64\r\n"
                      "Content-ID: <model1@korvex>\r\n\r\n");
    // A plain MimePart with only a content type set writes 7bit and no charset parameter.
    QTest::newRow("plain part defaults to 7bit") << "bare"
                                                 << QByteArray("Content-Type: application/x-korvex\r\n"
                                                               "Content-Transfer-Encoding: 7bit\r\n\r\n");
    // A charset set on a plain MimePart appears as a parameter of its Content-Type.
    QTest::newRow("quoted-printable with charset")
        << "qp"
        << QByteArray("Content-Type: text/plain; charset=gb2312\r\n"
                      "Content-Transfer-Encoding: quoted-printable\r\n\r\n");
}

// kind selects the construction: text and html use their subclasses, every other kind starts from
// a bare MimePart with content "x" and sets only what its expected headers need.
void TestMimeMessage::partHeaders() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, expected);

    // Held as the base type so one rendering path serves all three classes.
    std::unique_ptr<MimePart> part;
    if (kind == QLatin1String("text")) {
        part.reset(new MimeText(QStringLiteral("x")));
    } else if (kind == QLatin1String("html")) {
        auto* html = new MimeHtml;
        html->setHtml(QStringLiteral("x"));
        part.reset(html);
    } else {
        part.reset(new MimePart);
        part->setContent("x");
        if (kind == QLatin1String("file")) {
            part->setContentType(QStringLiteral("application/octet-stream"));
            part->setContentName(QStringLiteral("model 1.kvdll"));
            part->setContentId(QStringLiteral("model1@korvex"));
            part->setEncoding(MimePart::Base64);
        } else if (kind == QLatin1String("qp")) {
            part->setContentType(QStringLiteral("text/plain"));
            part->setCharset(QStringLiteral("gb2312"));
            part->setEncoding(MimePart::QuotedPrintable);
        } else {
            part->setContentType(QStringLiteral("application/x-korvex"));
        }
    }
    const QByteArray text = part->toString().toUtf8();
    // Compares the header block with its terminating empty line; the body is not compared.
    QCOMPARE(text.left(text.indexOf("\r\n\r\n") + 4), expected);
}

// 57 bytes encode to exactly one 76-character base64 line, so 56, 57 and 58 probe that edge; 0, 1,
// 1000 and 70000 cover empty, tiny and many-line inputs.
void TestMimeMessage::base64Content_data() {
    QTest::addColumn<int>("size");
    for (int size : {0, 1, 56, 57, 58, 1000, 70000})
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(size))) << size;
}

// The bytes are random on each run, so the checks are on line shape and round trip rather than on
// exact text.
void TestMimeMessage::base64Content() {
    QFETCH(int, size);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));

    MimePart part;
    part.setContentType(QStringLiteral("application/octet-stream"));
    part.setEncoding(MimePart::Base64);
    part.setContent(data);
    const QByteArray body = bodyOf(part.toString().toUtf8());
    // Each LF-separated line is checked after dropping one trailing CR; a CR anywhere else fails.
    for (const QByteArray& line : body.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        QVERIFY2(l.size() <= 76, l.constData());
        QVERIFY(!l.contains('\r'));
    }
    // QByteArray::fromBase64 skips the CRLFs between lines in its default mode, so the whole body
    // decodes in one call.
    QCOMPARE(QByteArray::fromBase64(body), data);

    // The same part inside a message must also come back intact through the parser, which for size
    // 0 means an empty payload.
    MimeMessage message;
    message.addPart(&part);
    const QJsonObject parsed = parseMessage(message.toString().toUtf8());
    QCOMPARE(payloadOf(parsed, 0), data);
}

// Every input runs with the usual 76-character limit and with 9, which puts soft breaks right next
// to escapes.
void TestMimeMessage::quotedPrintable_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("maxLength");

    // All 256 byte values, twice over, so each one is either escaped or passed through in a way
    // the parser reads back.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += static_cast<char>(i);
    // Each of these characters is three UTF-8 bytes and escapes to nine characters, as long as the
    // whole 9 limit.
    const QByteArray cn = QStringLiteral("遥控器固件更新说明，请勿断电。").toUtf8();

    for (int max : {76, 9}) {
        const QByteArray tag = "max " + QByteArray::number(max) + ", ";
        // 300 unbroken letters force several soft breaks.
        QTest::newRow(tag + "long plain line") << QByteArray(300, 'a') << max;
        // Escapes at every offset relative to the break position.
        for (int shift = 0; shift < 3; ++shift)
            QTest::newRow(tag + "escapes shifted by " + QByteArray::number(shift))
                << QByteArray(shift, 'x') + QByteArray(120, '=') << max;
        QTest::newRow(tag + "UTF-8 text") << cn.repeated(8) << max;
        // Blanks and tabs just before a line break, or at the very end, must not end an encoded
        // line.
        QTest::newRow(tag + "blanks at line ends") << QByteArray("abc   \r\ndef \t\r\n \r\nend  ") << max;
        // LF, CR and CRLF breaks, and a line starting with '.'.
        QTest::newRow(tag + "mixed line breaks") << QByteArray("one\ntwo\rthree\r\n.four\r\n") << max;
        QTest::newRow(tag + "every byte value") << everyByte.repeated(2) << max;
    }
}

// Checks each output line against the quoted-printable rules (CRLF endings, the length limit, no
// trailing blank, only printable ASCII, every '=' a soft break or a full escape) and then that the
// parser decodes the input.
void TestMimeMessage::quotedPrintable() {
    QFETCH(QByteArray, data);
    QFETCH(int, maxLength);

    MimePart part;
    part.setContentType(QStringLiteral("application/octet-stream"));
    part.setEncoding(MimePart::QuotedPrintable);
    // The limit goes to the part's content formatter; the line length checked below excludes the
    // CRLF.
    part.getContentFormatter().setMaxLength(maxLength);
    part.setContent(data);
    // render yields bytes directly, so the body is split and checked without going through
    // QString.
    const QByteArray body = bodyOf(part.render());

    static const QRegularExpression escape(QStringLiteral("^=[0-9A-F]{2}"));
    for (const QByteArray& raw : body.split('\n')) {
        // Only the last piece after the final LF may lack a CR.
        QVERIFY2(raw.isEmpty() || raw.endsWith('\r') || body.endsWith(raw), "lone LF in encoded text");
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        QVERIFY2(line.size() <= maxLength, line.constData());
        QVERIFY2(!line.endsWith(' ') && !line.endsWith('\t'), line.constData());
        for (int i = 0; i < line.size(); ++i) {
            const char c = line.at(i);
            // Tab is 9, below 32, so a literal tab anywhere in a line fails; bytes above 126 come
            // out as negative chars and fail too.
            QVERIFY2(c >= 32 && c <= 126, line.constData());
            if (c != '=')
                continue;
            // Either a soft break at the very end of the line or a full escape.
            const bool soft = (i == line.size() - 1);
            // mid(i, 3) takes the '=' and the next two characters; the pattern is anchored, so
            // lower-case hex or a cut-off escape fails.
            QVERIFY2(soft || escape.match(QString::fromLatin1(line.mid(i, 3))).hasMatch(), line.constData());
        }
    }

    MimeMessage message;
    message.addPart(&part);
    const QJsonObject parsed = parseMessage(message.render());
    // For the every-byte row, bytes 10 and 13 each come back as a CRLF pair.
    QCOMPARE(payloadOf(parsed, 0), withCrlf(data));
}

// Maps each MultiPartType value, 0 to 6 as an int, to the media type its Content-Type must name.
void TestMimeMessage::multipartTypes_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "multipart/mixed";
    QTest::newRow("1") << 1 << "multipart/digest";
    QTest::newRow("2") << 2 << "multipart/alternative";
    QTest::newRow("3") << 3 << "multipart/related";
    QTest::newRow("4") << 4 << "multipart/report";
    QTest::newRow("5") << 5 << "multipart/signed";
    QTest::newRow("6") << 6 << "multipart/encrypted";
}

// The Content-Type line, with the boundary that getBoundary reports, must open the rendering; a
// default-constructed multipart is multipart/related.
void TestMimeMessage::multipartTypes() {
    QFETCH(int, type);
    QFETCH(QString, name);
    MimeMultiPart multi(static_cast<MimeMultiPart::MultiPartType>(type));
    QVERIFY(multi.toString().startsWith(
        QStringLiteral("Content-Type: %1; boundary=%2\r\n").arg(name, multi.getBoundary())));
    MimeMultiPart byDefault;
    QCOMPARE(byDefault.getContentType(), QStringLiteral("multipart/related"));
}

void TestMimeMessage::multipartLayout() {
    // An HTML body without a final line break next to a binary attachment:
    // each must come back exactly, the boundary on its own line.
    MimeMessage message;
    message.setSender(EmailAddress(QStringLiteral("s@korvex.test")));
    message.addRecipient(EmailAddress(QStringLiteral("a@korvex.test")));
    // The HTML holds a CRLF inside but none at the end.
    MimeHtml html(QStringLiteral("<p>维修</p>\r\n<p>end</p>"));
    MimePart file;
    file.setContentType(QStringLiteral("application/octet-stream"));
    file.setContentName(QStringLiteral("model.kvdll"));
    file.setContentId(QStringLiteral("m1"));
    file.setEncoding(MimePart::Base64);
    // Seven bytes with a NUL, 0xff, a CRLF and "--", as the start of a boundary delimiter would
    // look; the explicit length keeps the NUL from ending the literal.
    const QByteArray binary("\x00\x01\xff\r\n--", 7);
    file.setContent(binary);
    message.addPart(&html);
    message.addPart(&file);

    // With two parts added, getContent must return the multipart wrapper; the cast yields null for
    // any other part type.
    const MimeMultiPart* multi = dynamic_cast<MimeMultiPart*>(message.getContent());
    QVERIFY(multi);
    const QString boundary = multi->getBoundary();
    // The boundary must be exactly 32 lower-case hex digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(boundary).hasMatch(),
             qPrintable(boundary));

    const QByteArray rendered = message.render();
    // The closing delimiter, with its trailing "--", ends the rendering, and the opening delimiter
    // occurs once per part, so twice.
    QVERIFY(rendered.endsWith("--" + boundary.toLatin1() + "--\r\n"));
    QCOMPARE(rendered.count("--" + boundary.toLatin1() + "\r\n"), 2);

    QString error;
    const QJsonObject parsed = parseMessage(rendered, &error);
    QVERIFY2(!parsed.isEmpty(), qPrintable(error));
    QCOMPARE(parsed.value(QStringLiteral("content_type")).toString(), QStringLiteral("multipart/related"));
    QCOMPARE(parsed.value(QStringLiteral("boundary")).toString(), boundary);
    // Nothing in the rendering may be flagged as malformed by the parser.
    QCOMPARE(parsed.value(QStringLiteral("defects")).toArray(), QJsonArray());
    const QJsonArray parts = parsed.value(QStringLiteral("parts")).toArray();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).toObject().value(QStringLiteral("content_type")).toString(),
             QStringLiteral("text/html"));
    QCOMPARE(payloadOf(parsed, 0), html.getHtml().toUtf8());
    QCOMPARE(parts.at(1).toObject().value(QStringLiteral("filename")).toString(),
             QStringLiteral("model.kvdll"));
    // The parser reports the id with the angle brackets the part adds around it.
    QCOMPARE(parts.at(1).toObject().value(QStringLiteral("content_id")).toString(), QStringLiteral("<m1>"));
    QCOMPARE(payloadOf(parsed, 1), binary);
}

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TestMimeMessage)
#include "tst_mimemessage.moc"
