/*
 * Reads the reply to a version query and compares version numbers. Parse cuts the reply into
 * fields, has NewsAsText strip the markup from the news and accepts the result only when
 * VersionParts can read the version. IsHigherVersion uses the same VersionParts, so a version that
 * Parse accepts can also be compared.
 */
#include "web/VersionInformation.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int kVersionPartCount = 4;
constexpr char16_t kSeparator = u'|';

// Needed beside toUInt, which also takes forms such as "+5" or a number with spaces around it.
bool IsDecimalNumber(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// "a|b|1.2|c|d" gives the date "b", the version "1.2" and the news "c|d"; the first field is not
// used. Fewer than three separators give no result.
std::optional<TVersionInformation> TVersionInformation::Parse(const QString& reply)
{
    // Three fields are cut off the front; whatever follows the third separator is the news, "|" and all.
    std::array<QString, 3> fields;
    qsizetype start = 0;
    for (QString& field : fields) {
        const qsizetype separator = reply.indexOf(kSeparator, start);
        if (separator < 0) {
            return std::nullopt;
        }
        field = reply.mid(start, separator - start);
        start = separator + 1;
    }
    TVersionInformation information;
    information.Date = fields[1].trimmed();
    information.OnlineVersion = fields[2].trimmed();
    information.News = NewsAsText(reply.mid(start)).trimmed();
    if (!VersionParts(information.OnlineVersion)) {
        return std::nullopt;
    }
    return information;
}

QString TVersionInformation::NewsAsText(const QString& html)
{
    static const QRegularExpression lineBreakTags(QStringLiteral("<BR>|</LI>|</DIV>"),
                                                  QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.replace(lineBreakTags, QStringLiteral("\n"));
    QString plain;
    plain.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(u'<', position);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open);
        // A "<" that is never closed is no tag, so the rest is kept as it stands. "a<br>b<i>c</i>"
        // becomes "a", a line break and "bc".
        if (close < 0) {
            plain += QStringView(text).mid(position);
            break;
        }
        plain += QStringView(text).mid(position, open - position);
        position = close + 1;
    }
    return plain;
}

std::optional<std::array<quint32, 4>> VersionParts(const QString& version)
{
    const QStringList texts = version.split(u'.');
    if (texts.size() > kVersionPartCount) {
        return std::nullopt;
    }
    std::array<quint32, 4> parts{};
    for (qsizetype index = 0; index < texts.size(); ++index) {
        bool ok = false;
        const uint value = texts[index].toUInt(&ok);
        if (!IsDecimalNumber(texts[index]) || !ok) {
            return std::nullopt;
        }
        parts[static_cast<size_t>(index)] = value;
    }
    return parts;
}

std::optional<bool> IsHigherVersion(const QString& online, const QString& own)
{
    const auto onlineParts = VersionParts(online.trimmed());
    const auto ownParts = VersionParts(own.trimmed());
    if (!onlineParts || !ownParts) {
        return std::nullopt;
    }
    // Arrays compare from the first part on, as numbers: 1.10 is higher than 1.9. Equal versions
    // give false, which differs from the empty result for an unreadable one.
    return *onlineParts > *ownParts;
}
