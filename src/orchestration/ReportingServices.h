#pragma once

#include "core/NotificationSink.h"
#include "web/StatusSnapshot.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Clock;
}
class TNotifier;
class TStatusPageServer;
struct TConfiguration;

// What the program tells those who are not at its window: the webhook notifications and the read-only
// status page, each on only when its settings say so. The units and the controller report to it as
// their one notification sink, which stays the same object while the settings change underneath.
class TReportingServices final : public TNotificationSink
{
public:
    using TSnapshot = std::function<std::vector<TStatusServer>()>;
    using TLog = std::function<void(const QString& line)>;

    TReportingServices(const platform::Clock& clock, TSnapshot snapshot, TLog log);
    ~TReportingServices() override;
    TReportingServices(const TReportingServices&) = delete;
    TReportingServices& operator=(const TReportingServices&) = delete;

    // Takes the settings: notifications and the page are made afresh when theirs changed.
    void Apply(const TConfiguration& config);
    void Notify(const TNotificationEvent& event) override;
    void PollTimers();
    // At the program's end, when nothing is supervised any more: lets the posts still waiting go out,
    // giving up after the limit so that a target that hangs cannot keep the program from ending.
    // Whether all went out.
    bool FinishDeliveries(std::chrono::milliseconds limit);
    // The same for as long as one post may take.
    bool FinishDeliveries();

    TNotifier* Notifier() { return fNotifier.get(); }
    TStatusPageServer* StatusPage() { return fStatusPage.get(); }

private:
    void ApplyNotifications(const TConfiguration& config);
    void ApplyStatusPage(const TConfiguration& config);

    const platform::Clock& fClock;
    TSnapshot fSnapshot;
    TLog fLog;
    std::unique_ptr<TNotifier> fNotifier;
    std::unique_ptr<TStatusPageServer> fStatusPage;
    QString fNotificationKey; // the settings the current notifier was made from
    QString fStatusPageKey;
};
