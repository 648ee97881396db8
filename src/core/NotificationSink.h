#pragma once

#include "core/NotificationEvent.h"

// Where the units and the controller report what happened. The one implementation that matters sends
// webhooks; it must return at once, whatever the network does, since it is called from supervision.
class TNotificationSink
{
public:
    virtual ~TNotificationSink() = default;
    virtual void Notify(const TNotificationEvent& event) = 0;
};
