/*
 * Turns the collected state of the servers into the JSON that the status page reads. StatusJson
 * builds the document and falls back on StatusWords for a server without a status text, while
 * StatusServerFields describes the same keys in words. The functions keep no changing state, so
 * the result depends on the arguments alone.
 */
#include "web/StatusSnapshot.h"

#include <QDateTime>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

// The keys and their order match those StatusJson writes for a server. Nothing enforces this, so a
// field added there needs an entry here and a larger array size.
const std::array<TStatusField, 9>& StatusServerFields()
{
    static const std::array<TStatusField, 9> fields = {{
        {u"name"_s, u"the server's name as in the settings"_s},
        {u"status"_s, u"not running, running, join time, waiting for race start or race"_s},
        {u"status_code"_s, u"the same as a number from 0 to 4"_s},
        {u"task"_s, u"the task (flight plan) the server runs"_s},
        {u"game_time"_s, u"the time in the simulation"_s},
        {u"time_left"_s, u"the estimated time until the race ends"_s},
        {u"leader"_s, u"the race's leader"_s},
        {u"pilots"_s, u"the pilots, each with \"name\" and \"state\""_s},
        {u"last_events"_s, u"the server's last status lines, oldest first"_s},
    }};
    return fields;
}

QString StatusWords(int statusCode)
{
    // Code 0 and any number outside 1 to 4 read as "not running".
    switch (statusCode) {
    case 1:
        return u"running"_s;
    case 2:
        return u"join time"_s;
    case 3:
        return u"waiting for race start"_s;
    case 4:
        return u"race"_s;
    default:
        return u"not running"_s;
    }
}

QJsonObject StatusJson(const std::vector<TStatusServer>& servers, qint64 utcMilliseconds)
{
    QJsonArray list;
    for (const TStatusServer& server : servers) {
        QJsonArray pilots;
        for (const TStatusPilot& pilot : server.Pilots) {
            pilots.append(QJsonObject{{u"name"_s, pilot.Name}, {u"state"_s, pilot.State}});
        }
        list.append(QJsonObject{
            {u"name"_s, server.Name},
            {u"status"_s, server.Status.isEmpty() ? StatusWords(server.StatusCode) : server.Status},
            {u"status_code"_s, server.StatusCode},
            {u"task"_s, server.Task},
            {u"game_time"_s, server.GameTime},
            {u"time_left"_s, server.TimeLeft},
            {u"leader"_s, server.Leader},
            {u"pilots"_s, pilots},
            {u"last_events"_s, QJsonArray::fromStringList(server.LastEvents)},
        });
    }
    return {{u"program"_s, u"Pendrel"_s},
            {u"time"_s, QDateTime::fromMSecsSinceEpoch(utcMilliseconds, Qt::UTC).toString(Qt::ISODate)},
            {u"servers"_s, list}};
}
