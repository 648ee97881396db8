/*
 * Keeps two fixed tables, the event kinds and the body's field names, and turns an event into a
 * JSON body or a line of text. NotificationJson alone decides which fields an event has;
 * NotificationText builds that same body first and takes its values from it, so both forms agree.
 * Names are looked up by walking the tables, which are built on first use and do not change
 * afterwards.
 */
#include "core/NotificationEvent.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const std::array<TNotificationKindInfo, 14>& NotificationKinds()
{
    using K = TNotificationKind;
    // The array size must match the number of rows: extra rows do not compile, while missing ones
    // would leave blank entries at the end whose kind is the enumeration's first value.
    static const std::array<TNotificationKindInfo, 14> kinds = {{
        {K::ProgramStarted, u"program_started"_s, u"Pendrel has started"_s},
        {K::ProgramClosing, u"program_closing"_s, u"Pendrel is closing"_s},
        {K::ServerStarted, u"server_started"_s, u"A server program has started"_s},
        {K::TaskLoaded, u"task_loaded"_s, u"A server has loaded a task (join time runs)"_s},
        {K::RaceStarted, u"race_started"_s, u"A race has started"_s},
        {K::RaceEnded, u"race_ended"_s, u"A race has ended (with its leader and number of pilots)"_s},
        {K::ServerClosedOutside, u"server_closed_outside"_s, u"A server program crashed or was closed outside"_s},
        {K::ServerNotResponding, u"server_not_responding"_s, u"A server program does not respond"_s},
        {K::ServerRespondingAgain, u"server_responding_again"_s, u"A server program responds again"_s},
        {K::ServerRestarted, u"server_restarted"_s, u"Pendrel started a server again on its own"_s},
        {K::RemoteCommandDone, u"remote_command_done"_s, u"A magic-file command was carried out"_s},
        {K::RemoteCommandRefused, u"remote_command_refused"_s, u"A magic-file command was refused"_s},
        {K::ScheduledActionRun, u"scheduled_action_run"_s, u"A scheduled action has run"_s},
        {K::DeliveryFailed, u"delivery_failed"_s, u"A race log or a notification could not be delivered"_s},
    }};
    return kinds;
}

// A kind without a row in the table gives an empty name.
QString NotificationKindName(TNotificationKind kind)
{
    for (const TNotificationKindInfo& info : NotificationKinds()) {
        if (info.Kind == kind) {
            return info.Name;
        }
    }
    return {};
}

std::optional<TNotificationKind> NotificationKindFromName(const QString& name)
{
    for (const TNotificationKindInfo& info : NotificationKinds()) {
        // Blanks around the name and its letter case do not matter: " Race_Started " is found as
        // RaceStarted.
        if (info.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            return info.Kind;
        }
    }
    return std::nullopt;
}

const std::array<TNotificationField, 7>& NotificationFields()
{
    static const std::array<TNotificationField, 7> fields = {{
        {u"event"_s, u"the event's name (always present)"_s},
        {u"time"_s, u"when it happened, UTC, ISO 8601 with seconds (always present)"_s},
        {u"server"_s, u"the server's name as in the settings"_s},
        {u"task"_s, u"the task (flight plan) the server runs"_s},
        {u"leader"_s, u"the race's leader as the server shows it"_s},
        {u"pilots"_s, u"the number of pilots on the server (a number); at a race's end, those who flew in it"_s},
        {u"detail"_s, u"a short text: the command, the action, the error"_s},
    }};
    return fields;
}

namespace {

QString timeText(qint64 utcMilliseconds)
{
    // ISODate drops the milliseconds and marks UTC with "Z": 1500 becomes "1970-01-01T00:00:01Z".
    return QDateTime::fromMSecsSinceEpoch(utcMilliseconds, Qt::UTC).toString(Qt::ISODate);
}

} // namespace

QJsonObject NotificationJson(const TNotificationEvent& event)
{
    QJsonObject body{{u"event"_s, NotificationKindName(event.Kind)}, {u"time"_s, timeText(event.UtcMilliseconds)}};
    const auto addText = [&body](const QString& name, const QString& value) {
        if (!value.isEmpty()) {
            body.insert(name, value);
        }
    };
    addText(u"server"_s, event.Server);
    addText(u"task"_s, event.Task);
    addText(u"leader"_s, event.Leader);
    // Zero is a real count and is written; only a negative number means that the event has none.
    if (event.Pilots >= 0) {
        body.insert(u"pilots"_s, event.Pilots);
    }
    addText(u"detail"_s, event.Detail);
    return body;
}

QString NotificationText(const QString& textTemplate, const TNotificationEvent& event)
{
    // One pass, so that a value holding "%task%" (a pilot's or server's name) is not expanded again.
    const QJsonObject values = NotificationJson(event);
    QString text;
    qsizetype at = 0;
    while (at < textTemplate.size()) {
        const qsizetype open = textTemplate.indexOf(u'%', at);
        const qsizetype close = open < 0 ? -1 : textTemplate.indexOf(u'%', open + 1);
        // Without a closing sign nothing more can be replaced, so the rest is copied as it stands,
        // a lone "%" included.
        if (close < 0) {
            text += QStringView(textTemplate).sliced(at);
            break;
        }
        // The table's names are lower case, so "%SERVER%" works as well.
        const QString name = textTemplate.sliced(open + 1, close - open - 1).toLower();
        const auto known = std::find_if(NotificationFields().begin(), NotificationFields().end(),
                                        [&name](const TNotificationField& field) { return field.Name == name; });
        if (known == NotificationFields().end()) {
            // Not a field name: the text is kept, but the closing sign is not consumed, since it
            // may open the next field. In "100% of %server%" the first pair encloses " of "; "100%
            // of " is copied and the search resumes at the second sign, which then opens
            // "%server%".
            text += QStringView(textTemplate).sliced(at, close - at);
            at = close;
            continue;
        }
        text += QStringView(textTemplate).sliced(at, open - at);
        const QJsonValue value = values.value(name);
        // A field the event lacks reads as an undefined value, whose text is empty. The pilot
        // count is the one number and needs its own conversion.
        text += value.isDouble() ? QString::number(value.toInt()) : value.toString();
        at = close + 1;
    }
    return text;
}
