/*
 * Turns the fields of a mail into the bytes of one MIME message. Encoded writes the headers and a
 * base64 text part first; without attachments that is the message, otherwise each attachment
 * becomes a further part and the whole is wrapped as multipart/mixed. Sender, recipients, subject
 * and file names all pass through SingleLine on their way to a header, so a line break in them
 * cannot start a header of its own.
 */
#include "web/MailMessage.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

constexpr qsizetype kBase64LineLength = 76;
// Input bytes per encoded word, so that each word stays within the 75 characters a header word may have.
constexpr qsizetype kEncodedWordBytes = 45;

QString SingleLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        line += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u' ') : c;
    }
    return line;
}

bool IsPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

// RFC 2047 words, split between whole characters.
QByteArray HeaderText(const QString& text)
{
    const QString line = SingleLine(text);
    if (IsPlainAscii(line)) {
        return line.toLatin1();
    }
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A high surrogate is taken together with the unit after it, since half a pair has no
        // UTF-8 form of its own.
        const qsizetype width = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray bytes = line.mid(i, width).toUtf8();
        i += width - 1;
        // 45 bytes make 60 base64 characters, and the frame around them adds 12: 72 in all. Thirty
        // two-byte letters split after the 22nd (44 bytes), as one more would make 46.
        if (chunk.size() + bytes.size() > kEncodedWordBytes) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
    }
    // The last chunk is never empty here: an empty text counts as plain ASCII and has returned
    // above.
    words.append(chunk);
    QByteArray header;
    for (const QByteArray& word : words) {
        if (!header.isEmpty()) {
            // The blank after the line break marks a folded header line; readers drop both between
            // two encoded words.
            header += "\r\n ";
        }
        header += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return header;
}

// A file name as a MIME parameter: quoted ASCII, or the RFC 2231 form for anything else.
QByteArray FileNameParameter(const char* name, const QString& fileName)
{
    QString plain = SingleLine(fileName);
    if (IsPlainAscii(plain)) {
        // Inside the quoted form a backslash would escape and a quote would end the name.
        plain.replace(u'\\', u'_').replace(u'"', u'_');
        return QByteArray(name) + "=\"" + plain.toLatin1() + '"';
    }
    return QByteArray(name) + "*=UTF-8''" + plain.toUtf8().toPercentEncoding();
}

// Empty data gives no line at all; 100 bytes give 136 characters, so one line of 76 and one of 60.
QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < encoded.size(); at += kBase64LineLength) {
        lines += encoded.mid(at, kBase64LineLength) + "\r\n";
    }
    return lines;
}

QByteArray AddressList(const QStringList& addresses)
{
    QByteArray list;
    for (const QString& address : addresses) {
        if (!list.isEmpty()) {
            list += ",\r\n ";
        }
        list += SingleLine(address).toUtf8();
    }
    return list;
}

} // namespace

QByteArray TMailMessage::Encoded() const
{
    QByteArray body;
    for (const QString& line : BodyLines) {
        body += line.toUtf8() + "\r\n";
    }
    QByteArray headers;
    headers += "From: " + SingleLine(From).toUtf8() + "\r\n";
    headers += "To: " + AddressList(Recipients) + "\r\n";
    headers += "Subject: " + HeaderText(Subject) + "\r\n";
    headers += "Date: " +
               QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() +
               "\r\n";
    headers += "MIME-Version: 1.0\r\n";
    headers += "X-Mailer: Pendrel\r\n";
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n" +
                                Base64Lines(body);
    if (Attachments.isEmpty()) {
        return headers + textPart;
    }
    QByteArray parts = textPart;
    for (const TAttachment& attachment : Attachments) {
        // The boundary is a hash of the finished parts, so it cannot be written yet and this byte
        // holds its place. File names cannot contain it, as SingleLine turns control characters
        // into blanks, and the contents are base64.
        parts += "\x01";
        parts += "Content-Type: application/octet-stream; " + FileNameParameter("name", attachment.FileName) + "\r\n";
        parts += "Content-Transfer-Encoding: base64\r\n";
        parts += "Content-Disposition: attachment; " + FileNameParameter("filename", attachment.FileName) +
                 "\r\n\r\n";
        parts += Base64Lines(attachment.Content);
    }
    // A boundary derived from the content can never occur in its base64 lines or headers.
    const QByteArray boundary =
        "=_pendrel_" + QCryptographicHash::hash(parts, QCryptographicHash::Sha256).toHex().left(32);
    QByteArray message = headers + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    message += "--" + boundary + "\r\n";
    message += parts.replace("\x01", "\r\n--" + boundary + "\r\n");
    message += "\r\n--" + boundary + "--\r\n";
    return message;
}

// Blank text is refused too. Because of the angle brackets, a display name followed by its
// bracketed address does not pass.
bool TMailMessage::IsUsableAddress(const QString& address)
{
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>') {
            return false;
        }
    }
    return !address.trimmed().isEmpty();
}
