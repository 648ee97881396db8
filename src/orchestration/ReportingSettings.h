#pragma once

#include "settings/NotificationConfig.h"

#include <QString>

// The edits the settings dialog makes to the notification targets and the status page, apart from its
// widgets.
namespace ReportingSettings {

// Appends a target that wants the events an operator away from the window most likely wants; its index.
int AddWebhookTarget(TNotificationsConfig& config);
void DeleteWebhookTarget(TNotificationsConfig& config, int index);
bool WantsEvent(const TWebhookTargetConfig& target, const QString& eventName);
// Keeps the list in the order of the known events, so that the file reads the same after every edit.
void SetWantsEvent(TWebhookTargetConfig& target, const QString& eventName, bool wanted);
// Why the status page could not start with these settings; empty when it could (or is off).
QString StatusPageProblem(const TStatusPageConfig& config);

} // namespace ReportingSettings
