#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// What the program tells the outside about: one kind per thing an operator who is not watching wants to
// hear of. The names are the ones written in notifications and settings; they never change once
// published, since operators' chat bridges and scripts match on them.
enum class TNotificationKind : std::uint8_t {
    ProgramStarted,
    ProgramClosing,
    ServerStarted,
    TaskLoaded,
    RaceStarted,
    RaceEnded,
    ServerClosedOutside,
    ServerNotResponding,
    ServerRespondingAgain,
    ServerRestarted,
    RemoteCommandDone,
    RemoteCommandRefused,
    ScheduledActionRun,
    DeliveryFailed,
};

struct TNotificationKindInfo
{
    TNotificationKind Kind;
    QString Name;
    QString Description; // one line for the settings dialog and the guide
};

// Every kind, in the order the settings dialog lists them.
const std::array<TNotificationKindInfo, 14>& NotificationKinds();
QString NotificationKindName(TNotificationKind kind);
std::optional<TNotificationKind> NotificationKindFromName(const QString& name);

// One thing that happened. Fields that do not apply stay empty (texts) or negative (numbers) and are
// left out of the JSON body.
struct TNotificationEvent
{
    TNotificationKind Kind = TNotificationKind::ProgramStarted;
    qint64 UtcMilliseconds = 0;
    QString Server;
    QString Task;
    QString Leader;
    int Pilots = -1;
    QString Detail;
};

// The JSON body's field names, in one table with their meaning, so that documentation and code agree.
struct TNotificationField
{
    QString Name;
    QString Meaning;
};
const std::array<TNotificationField, 7>& NotificationFields();

// The body posted for an event: {"event": ..., "time": ISO 8601 UTC, "server": ..., ...}.
QJsonObject NotificationJson(const TNotificationEvent& event);
// A plain message from a template: each field name between percent signs ("%event%", "%server%",
// "%pilots%" ...) is replaced by its value, empty where the event has none.
QString NotificationText(const QString& textTemplate, const TNotificationEvent& event);
