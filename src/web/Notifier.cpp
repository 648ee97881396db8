/*
 * Passes one event on to the webhook targets that asked for its kind. The constructor makes a
 * route with its own delivery for each target that has an address; Notify stamps the event, and
 * Deliver turns it into a post queued on each matching route. When a delivery gives up, GivenUp
 * logs it and reports the failure to the other routes as an event of its own.
 */
#include "web/Notifier.h"

#include "platform/Clock.h"
#include "web/WebhookDelivery.h"

#include <QJsonDocument>

#include <set>

using namespace Qt::Literals::StringLiterals;

struct TNotifier::TRoute
{
    std::set<TNotificationKind> Kinds;
    QString Template;
    std::unique_ptr<TWebhookDelivery> Delivery;
};

TNotifier::TNotifier(const platform::Clock& clock, const std::vector<TTarget>& targets, QString caFile)
    : fClock(clock)
{
    for (const TTarget& target : targets) {
        // A target without an address gets no route, so TargetCount and the index of Delivery
        // count routes, not the configured targets.
        if (target.Url.Reveal().trimmed().isEmpty()) {
            continue;
        }
        auto route = std::make_unique<TRoute>();
        for (const QString& name : target.Events) {
            if (const auto kind = NotificationKindFromName(name)) {
                route->Kinds.insert(*kind);
            }
        }
        route->Template = target.Template;
        route->Delivery = std::make_unique<TWebhookDelivery>(clock, target.Url, caFile);
        // The callbacks keep this plain pointer. It stays good after the move into fTargets,
        // because the route itself lives on the heap and only its owner moves.
        TRoute* routePointer = route.get();
        route->Delivery->OnGivenUp = [this, routePointer](const QString& event, const QString& reason) {
            GivenUp(*routePointer, event, reason);
        };
        route->Delivery->OnDropped = [this, routePointer](int dropped) {
            Log(u"[Warning] Notifications to %1 wait too long: the oldest is dropped (%2 so far)."_s.arg(
                routePointer->Delivery->ShownUrl())
                    .arg(dropped));
        };
        fTargets.push_back(std::move(route));
    }
}

// Defined here because destroying the routes needs the full types of TRoute and TWebhookDelivery,
// which the header only declares.
TNotifier::~TNotifier() = default;

// An index out of range, a negative one included, makes at() throw.
TWebhookDelivery& TNotifier::Delivery(int index) { return *fTargets.at(static_cast<std::size_t>(index))->Delivery; }

void TNotifier::SetTimeout(std::chrono::milliseconds timeout)
{
    for (const auto& route : fTargets) {
        route->Delivery->SetTimeout(timeout);
    }
}

void TNotifier::PollTimers()
{
    for (const auto& route : fTargets) {
        route->Delivery->PollTimers();
    }
}

bool TNotifier::Idle() const
{
    for (const auto& route : fTargets) {
        if (route->Delivery->Busy() || route->Delivery->Waiting() > 0) {
            return false;
        }
    }
    return true;
}

void TNotifier::Notify(const TNotificationEvent& event)
{
    TNotificationEvent stamped = event;
    // Zero means no time was given. The stamp is set once, before the loop, so all targets get the
    // same moment however late each post goes out.
    if (stamped.UtcMilliseconds == 0) {
        stamped.UtcMilliseconds = fClock.utcMilliseconds();
    }
    for (const auto& route : fTargets) {
        if (route->Kinds.contains(stamped.Kind)) {
            Deliver(*route, stamped);
        }
    }
}

void TNotifier::Deliver(TRoute& route, const TNotificationEvent& event)
{
    TWebhookDelivery::TPost post;
    post.Event = NotificationKindName(event.Kind);
    if (route.Template.isEmpty()) {
        post.Body = QJsonDocument(NotificationJson(event)).toJson(QJsonDocument::Compact);
        post.ContentType = "application/json"_ba;
    } else {
        post.Body = NotificationText(route.Template, event).toUtf8();
        post.ContentType = "text/plain; charset=utf-8"_ba;
    }
    route.Delivery->Enqueue(std::move(post));
}

void TNotifier::GivenUp(const TRoute& failed, const QString& event, const QString& reason)
{
    Log(u"[Error] The notification \"%1\" could not be delivered to %2: %3."_s.arg(
        event, failed.Delivery->ShownUrl(), reason));
    // A failed report of a failure is not reported again: a broken target would feed on itself.
    if (event == NotificationKindName(TNotificationKind::DeliveryFailed)) {
        return;
    }
    TNotificationEvent report;
    report.Kind = TNotificationKind::DeliveryFailed;
    report.UtcMilliseconds = fClock.utcMilliseconds();
    report.Detail = u"notification \"%1\" to %2: %3"_s.arg(event, failed.Delivery->ShownUrl(), reason);
    for (const auto& route : fTargets) {
        // The failed target is left out. If A gives up on an event, B is told; if B then gives up
        // on that report, the check above ends the chain.
        if (route.get() != &failed && route->Kinds.contains(report.Kind)) {
            Deliver(*route, report);
        }
    }
}

void TNotifier::Log(const QString& line) const
{
    // Works on a copy, so a handler that replaces OnLog does not destroy the function it is
    // running in.
    if (const auto onLog = OnLog) {
        onLog(line);
    }
}
