#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// One report to a server list before it is written for the list's form: the action word and its values
// with the names the web scripts know them by, in the order both forms send them.
struct TServerlistReport
{
    QString Action;
    std::vector<std::pair<QString, QString>> Values;
};

// How reports are written for server lists: a web query in which every byte of every value is
// percent-encoded (so no value, a pilot's name or a chat line, can add or change a parameter), or one
// comma-separated line of a file in which values with a comma, a blank or a double quote are quoted.
namespace ServerlistEncoding {

// The current UTC time as "yyyy-MM-dd hh:mm:ss".
QString Stamp(std::int64_t utcMilliseconds);
// "action=<word>", each value as "&<name>=<value>", then "&url=<url>&datetime=<stamp>".
QString WebQuery(const TServerlistReport& report, const QString& url, const QString& stamp);
// word,url,stamp,values... on one line.
QString FileLine(const TServerlistReport& report, const QString& url, const QString& stamp);
// A value of a file line: quoted when needed; line breaks become blanks so one report stays one line.
QString FileValue(const QString& value);
QString Boolean(bool value);

} // namespace ServerlistEncoding
