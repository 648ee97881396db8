#pragma once

#include "core/Secret.h"

#include <QString>

#include <cstdint>
#include <vector>

// One webhook target: its address (kept like a password, since services put their token in it), the
// event names it wants separated by commas, and a text template for services that take a plain
// message (empty: the JSON body).
struct TWebhookTargetConfig
{
    TSecret Url;
    QString Events;
    QString Template;
    bool operator==(const TWebhookTargetConfig&) const = default;
};

struct TNotificationsConfig
{
    bool Enabled = false;
    std::vector<TWebhookTargetConfig> Targets;
    bool operator==(const TNotificationsConfig&) const = default;
};

// The read-only status page; another address than the loopback one needs the access token.
struct TStatusPageConfig
{
    bool Enabled = false;
    QString Address = QStringLiteral("127.0.0.1");
    std::int32_t Port = 8080;
    TSecret AccessToken;
    bool operator==(const TStatusPageConfig&) const = default;
};
