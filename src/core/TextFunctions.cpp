/*
 * Small, stateless helpers for searching, converting and cleaning text, used for files, logs and
 * links. Most answer bad input with a neutral value (0, an empty text or a given default) instead
 * of reporting an error; TryStrToInt is the one that tells success from failure, and the other
 * integer parsers here are built on it. Searches go through PosText, whose positions count from 1
 * so that 0 can mean "not found".
 */
#include "TextFunctions.h"

#include "DateTime.h"
#include "SystemCodePage.h"

#include <QCryptographicHash>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

bool ContainsText(const QString& text, const QString& part) { return PosText(text, part) > 0; }

int PosText(const QString& text, const QString& part)
{
    // indexOf finds an empty part at index 0, which would count as a match at position 1.
    if (part.isEmpty()) {
        return 0;
    }
    // A missing part gives -1 and so 0.
    return static_cast<int>(text.indexOf(part, 0, Qt::CaseInsensitive)) + 1;
}

QString TextAfter(const QString& text, const QString& part)
{
    const int position = PosText(text, part);
    if (position == 0) {
        return {};
    }
    // Back from a position to an index: for "Task: Alps" and "task:" the position is 1, the copy
    // starts at 0 + 5 and trimming leaves "Alps".
    return text.mid(position - 1 + part.size()).trimmed();
}

QString TextAfterColon(const QString& text)
{
    const auto colon = text.indexOf(u':');
    // The character after the colon is skipped unseen, so it must be the blank; a colon at the
    // very end gives an empty text.
    return colon < 0 ? QString() : text.mid(colon + 2);
}

QString TextBeforeColon(const QString& text)
{
    const auto colon = text.indexOf(u':');
    // Unlike TextAfterColon, a text without a colon comes back whole.
    return colon < 0 ? text : text.left(colon);
}

QString IntToStrPadded(std::int64_t number, int width)
{
    const bool negative = number < 0;
    QString digits = QString::number(negative ? -number : number);
    // The sign counts towards the width: -5 at width 3 becomes "-05". A number wider than the
    // width is not cut.
    const int padding = width - static_cast<int>(digits.size()) - (negative ? 1 : 0);
    if (padding > 0) {
        digits.prepend(QString(padding, u'0'));
    }
    return negative ? u'-' + digits : digits;
}

bool TryStrToInt(const QString& text, std::int32_t& value)
{
    bool ok = false;
    const auto trimmed = text.trimmed();
    // Parsed in 64 bits first, so that a value just outside 32 bits is rejected by the range test.
    // On failure the caller's variable stays untouched.
    const qlonglong parsed = trimmed.toLongLong(&ok, 10);
    // toLongLong takes a leading "+" and nothing else; a digit must follow any sign.
    if (!ok || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<std::int32_t>(parsed);
    return true;
}

std::int32_t StrToIntDefault(const QString& text, std::int32_t defaultValue)
{
    std::int32_t value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

QString BoolToLowerText(bool value) { return value ? u"true"_s : u"false"_s; }

// Two-digit years are taken as years after 2000: 24 becomes 2024, while 2024 stays.
int FullYear(int year) { return year < 2000 ? year + 2000 : year; }

QString FormatMinutesSeconds(int minutes, int seconds, bool always)
{
    QString text = QString::number(minutes);
    // 5 minutes and 0 seconds give "5", or "5:00" with always; 5 and 7 give "5:07" either way.
    if (seconds > 0 || always) {
        text += u':' + IntToStrPadded(seconds, 2);
    }
    return text;
}

// Needs all three parts: "1:02:03" gives 3600 + 120 + 3 = 3723. Failure gives 0, which a caller
// cannot tell from a time of zero.
int ParseHourMinuteSecond(const QString& text, QChar separator)
{
    const auto first = text.indexOf(separator);
    if (first < 0) {
        return 0;
    }
    const auto second = text.indexOf(separator, first + 1);
    if (second < 0) {
        return 0;
    }
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    if (!TryStrToInt(text.left(first), hours) || !TryStrToInt(text.mid(first + 1, second - first - 1), minutes) ||
        !TryStrToInt(text.mid(second + 1), seconds)) {
        return 0;
    }
    // Status lines come from the server's window: a value beyond the range of seconds is no time.
    const std::int64_t total = std::int64_t{hours} * 3600 + std::int64_t{minutes} * 60 + seconds;
    // 600000 hours would be 2160000000 seconds, more than an int holds, and give 0.
    return total >= INT_MIN && total <= INT_MAX ? static_cast<int>(total) : 0;
}

QString DateTimeToDashedText(const TDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return QString::number(date.year()) + u'-' + IntToStrPadded(date.month(), 2) + u'-' +
           IntToStrPadded(date.day(), 2) + u' ' + IntToStrPadded(time.hour(), 2) + u':' +
           IntToStrPadded(time.minute(), 2) + u':' + IntToStrPadded(time.second(), 2);
}

QString RealToText(double value)
{
    if (std::isnan(value)) {
        return u"NAN"_s;
    }
    if (std::isinf(value)) {
        return value > 0 ? u"INF"_s : u"-INF"_s;
    }
    // Fifteen digits hide binary rounding, so 0.1 stays "0.1".
    QString text = QString::number(value, 'g', 15);
    const auto exponent = text.indexOf(u'e');
    if (exponent < 0) {
        return text;
    }
    // "1e+20" and "1e-05" are written as the program always wrote them: "1E20" and "1E-5".
    QString power = text.mid(exponent + 1);
    const bool negative = power.startsWith(u'-');
    power.remove(0, power.startsWith(u'+') || negative ? 1 : 0);
    // At least one digit is left, however many zeros there are.
    while (power.size() > 1 && power.startsWith(u'0')) {
        power.remove(0, 1);
    }
    return text.left(exponent) + u'E' + (negative ? u"-"_s : QString()) + power;
}

double TextToReal(const QString& text)
{
    QString number = text.trimmed();
    // Lets a unit follow the number: "12.5 km" reads as 12.5.
    const auto blank = number.indexOf(u' ');
    if (blank >= 0) {
        number.truncate(blank);
    }
    static const QLocale format = [] {
        QLocale c = QLocale::c();
        // The C locale would otherwise accept a comma as a group separator; with this "1,234" does
        // not parse and gives 0.
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = format.toDouble(number, &ok);
    // Infinities and NaN are turned into 0, so RealToText's "INF" and "NAN" do not read back as
    // themselves.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString LinesToOneLine(const QString& text)
{
    QString line = text;
    // The pair goes first; otherwise one Windows line break would become two "<br>".
    line.replace(u"\r\n"_s, u"<br>"_s);
    // Line breaks typed on other systems are single characters; they are line breaks all the same.
    line.replace(u'\n', u"<br>"_s);
    line.replace(u'\r', u"<br>"_s);
    return line;
}

QString PrintableLine(const QString& text)
{
    const auto isControl = [](QChar c) { return (c < u' ' && c != u'\t') || (c >= u'\x7F' && c <= u'\x9F'); };
    if (std::none_of(text.begin(), text.end(), isControl)) {
        return text;
    }
    QString line;
    line.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            line += u' ';
        } else if (isControl(c)) {
            // Padded to two digits: the bell character (7) becomes "\x07", escape (27) becomes
            // "\x1B".
            line += u"\\x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        } else {
            line += c;
        }
    }
    return line;
}

QString NameForText(const QString& name)
{
    if (name.size() <= kMaxNameInText) {
        return name;
    }
    // One place is left for the ellipsis: 63 characters and "…" make 64.
    qsizetype keep = kMaxNameInText - 1;
    // Never half a letter: a pair of surrogates stays whole or goes whole.
    if (name.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    return name.left(keep) + u'\u2026';
}

QString OneLineToLines(const QString& text)
{
    QString lines = text;
    // Every "<br>" becomes a Windows line break, whichever kind it was before and even if it was
    // typed literally.
    lines.replace(u"<br>"_s, u"\r\n"_s);
    return lines;
}

QString SanitizeFileName(const QString& fileName)
{
    QString result = fileName;
    // Takes a bare file name, not a path, since the separators are replaced too: "a:b/c" becomes
    // "a-b-c".
    for (QChar& c : result) {
        switch (c.unicode()) {
        case u':': case u'\\': case u'/': case u'?': case u'*': case u'<': case u'>': case u'|': case u'[': case u']':
            c = u'-';
            break;
        default:
            break;
        }
    }
    return result;
}

QString UrlEncodeAll(const QString& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        encoded += u'%';
        // High half of the byte first: "a" is 0x61 and becomes "%61"; "é" is two bytes in UTF-8
        // and becomes "%C3%A9".
        encoded += QLatin1Char(kHex[value >> 4]);
        encoded += QLatin1Char(kHex[value & 0x0F]);
    }
    return encoded;
}

QString MD5Text(const QString& text)
{
    // The encoding is part of the result: for letters beyond ASCII, UTF-8 bytes would give another
    // digest.
    const QByteArray digest = QCryptographicHash::hash(SystemCodePage::encode(text), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}

QString ServerAddressLetters(const QString& text)
{
    static constexpr char16_t kDigitLetters[] = u"ACFBZRDLHJ";
    QString letters(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // One letter per character, so the length is kept: "10.0" becomes "CAMA". Anything but
        // digits, dots and blanks becomes a null character.
        letters[i] = c == u' '                ? QChar(u'S')
                     : c == u'.'              ? QChar(u'M')
                     : c >= u'0' && c <= u'9' ? QChar(kDigitLetters[c - u'0'])
                                              : QChar(u'\0');
    }
    return letters;
}
