/*
 * Picks single facts out of foreign text by plain string search and strict checks; whatever does
 * not fit gives an empty result.
 */
#include "web/ServerlistAnswers.h"

using namespace Qt::Literals::StringLiterals;

namespace ServerlistAnswers {

namespace {

bool IsAddressPart(QStringView part)
{
    // At most three digits also keeps value at 999 or less, so the sum below cannot overflow.
    if (part.isEmpty() || part.size() > 3) {
        return false;
    }
    int value = 0;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 255;
}

} // namespace

QString ExternalIP(const QString& answer)
{
    const QString text = answer.trimmed();
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) {
        return {};
    }
    for (const QString& part : parts) {
        if (!IsAddressPart(part)) {
            return {};
        }
    }
    return text;
}

QStringList PublicServerNames(const QString& page)
{
    static const QString kOpening = u"<a href="_s;
    static const QString kLink = u"\"cndr://"_s;
    QStringList names;
    QStringView rest(page);
    while (true) {
        const qsizetype anchor = rest.indexOf(kOpening + kLink, 0, Qt::CaseInsensitive);
        if (anchor < 0) {
            break;
        }
        rest = rest.sliced(anchor + kOpening.size());
        const qsizetype tagEnd = rest.indexOf(u"\">"_s);
        if (tagEnd < 0) {
            break;
        }
        rest = rest.sliced(tagEnd + 2);
        const qsizetype closing = rest.indexOf(u"</a>"_s, 0, Qt::CaseInsensitive);
        // A page that breaks off inside an anchor still yields the names found before it.
        if (closing < 0) {
            break;
        }
        names << rest.first(closing).toString();
        rest = rest.sliced(closing + 4);
    }
    return names;
}

// An empty text is contained in every name, so it finds the first one.
QString FindServer(const QStringList& names, const QString& text)
{
    for (const QString& name : names) {
        if (name.contains(text, Qt::CaseInsensitive)) {
            return name;
        }
    }
    return {};
}

} // namespace ServerlistAnswers
