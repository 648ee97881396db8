#pragma once

#include "core/NotificationSink.h"
#include "core/Secret.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Clock;
}
class TWebhookDelivery;

// The webhook targets an event goes to. Each target names the kinds it wants and gets them, in order,
// as a JSON body with the documented field names, or as a plain message made from its text template.
// A target that is slow or broken holds up only itself.
class TNotifier final : public TNotificationSink
{
public:
    struct TTarget
    {
        TSecret Url;
        QStringList Events; // kind names; unknown ones are ignored
        QString Template;   // empty: the JSON body
    };

    // caFile: see THttpClient.
    TNotifier(const platform::Clock& clock, const std::vector<TTarget>& targets, QString caFile = {});
    ~TNotifier() override;
    TNotifier(const TNotifier&) = delete;
    TNotifier& operator=(const TNotifier&) = delete;

    // Lines for the program log; addresses in them are masked.
    std::function<void(const QString& line)> OnLog;

    void Notify(const TNotificationEvent& event) override;

    void SetTimeout(std::chrono::milliseconds timeout);
    int TargetCount() const { return static_cast<int>(fTargets.size()); }
    TWebhookDelivery& Delivery(int index);
    // Runs the retry timers when due (the event loop does it too).
    void PollTimers();
    bool Idle() const;

private:
    struct TRoute;
    void Deliver(TRoute& route, const TNotificationEvent& event);
    void GivenUp(const TRoute& failed, const QString& event, const QString& reason);
    void Log(const QString& line) const;

    const platform::Clock& fClock;
    std::vector<std::unique_ptr<TRoute>> fTargets;
};
