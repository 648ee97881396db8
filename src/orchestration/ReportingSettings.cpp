/*
 * Edits webhook targets in the configuration and judges whether the status page settings can work.
 * A target holds its events as one comma-separated text, which WantsEvent() reads and
 * SetWantsEvent() writes anew from the known kinds. Nothing is saved or started here; the
 * functions change or read just the configuration passed in.
 */
#include "orchestration/ReportingSettings.h"

#include "core/NotificationEvent.h"
#include "web/StatusPageServer.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace ReportingSettings {

int AddWebhookTarget(TNotificationsConfig& config)
{
    TWebhookTargetConfig target;
    // The target starts with no events of its own setting, and each call adds one; the resulting
    // text follows the order of NotificationKinds(), not of this list.
    for (const TNotificationKind kind : {TNotificationKind::ServerClosedOutside, TNotificationKind::ServerNotResponding,
                                         TNotificationKind::RaceEnded, TNotificationKind::DeliveryFailed}) {
        SetWantsEvent(target, NotificationKindName(kind), true);
    }
    config.Targets.push_back(target);
    return static_cast<int>(config.Targets.size()) - 1;
}

void DeleteWebhookTarget(TNotificationsConfig& config, int index)
{
    // An index out of range, such as -1 for no selection, changes nothing.
    if (index >= 0 && index < static_cast<int>(config.Targets.size())) {
        config.Targets.erase(config.Targets.begin() + index);
    }
}

bool WantsEvent(const TWebhookTargetConfig& target, const QString& eventName)
{
    for (const QString& name : target.Events.split(u',', Qt::SkipEmptyParts)) {
        // Spaces and case do not matter: "a, B" contains "b".
        if (name.trimmed().compare(eventName, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void SetWantsEvent(TWebhookTargetConfig& target, const QString& eventName, bool wanted)
{
    // Rebuilding from the known kinds drops unknown names and duplicates. With known kinds A, B, C
    // and the text "C,A,X", wanting B gives "A,B,C".
    QStringList names;
    for (const TNotificationKindInfo& info : NotificationKinds()) {
        const bool on = info.Name.compare(eventName, Qt::CaseInsensitive) == 0 ? wanted : WantsEvent(target, info.Name);
        if (on) {
            names << info.Name;
        }
    }
    target.Events = names.join(u',');
}

QString StatusPageProblem(const TStatusPageConfig& config)
{
    if (!config.Enabled) {
        return {};
    }
    // A hand-edited file may hold any number; one that does not fit would listen somewhere else.
    if (config.Port < 1 || config.Port > 65535) {
        return u"the port %1 is not between 1 and 65535"_s.arg(config.Port);
    }
    // The port is already judged above, so only the address and the token are handed on.
    TStatusPageServer::TOptions options;
    options.Address = config.Address;
    options.Token = config.AccessToken;
    return TStatusPageServer::Refusal(options);
}

} // namespace ReportingSettings
