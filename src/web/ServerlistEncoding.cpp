/*
 * Writes one report either as a web query or as a line of a file; both take the stamp as ready
 * text, which Stamp makes in UTC.
 */
#include "web/ServerlistEncoding.h"

#include "core/TextFunctions.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace ServerlistEncoding {

QString Stamp(std::int64_t utcMilliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(utcMilliseconds, Qt::UTC).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString WebQuery(const TServerlistReport& report, const QString& url, const QString& stamp)
{
    QString query = u"action="_s + UrlEncodeAll(report.Action);
    for (const auto& [name, value] : report.Values) {
        // The name is written as it stands, so it must not hold characters with a meaning in a
        // query.
        query += u'&' + name + u'=' + UrlEncodeAll(value);
    }
    query += u"&url="_s + UrlEncodeAll(url);
    query += u"&datetime="_s + UrlEncodeAll(stamp);
    return query;
}

QString FileValue(const QString& value)
{
    QString text = value;
    // Runs before the check for quoting, so a value that had a line break now holds a blank and
    // gets quoted.
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    if (!text.contains(u',') && !text.contains(u' ') && !text.contains(u'"')) {
        return text;
    }
    // Quotes inside are doubled: a "b" becomes "a ""b""".
    text.replace(u"\""_s, u"\"\""_s);
    return u'"' + text + u'"';
}

QString FileLine(const TServerlistReport& report, const QString& url, const QString& stamp)
{
    QString line = FileValue(report.Action) + u',' + FileValue(url) + u',' + FileValue(stamp);
    // The names are left out here; only the order of the values tells a reader which is which.
    for (const auto& value : report.Values) {
        line += u',' + FileValue(value.second);
    }
    return line;
}

QString Boolean(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace ServerlistEncoding
