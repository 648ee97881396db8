#pragma once

#include "core/ClockTimer.h"
#include "settings/Configuration.h"
#include "web/ServerlistEncoding.h"
#include "web/ServerlistWorker.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Clock;
}

// The announcement of one server's flight on the configured server lists, from the flight's creation
// to its deletion. Every report becomes one item per list concerned; items are handed to a worker
// thread every few seconds, those of events and chat only once the list's report delay has passed.
// A list that fails three times in a row gets nothing more for this flight. Everything but the
// deliveries runs on the thread that created the publisher.
class TAlternateServerlist
{
public:
    static constexpr std::uint32_t kCheckIntervalMs = 120000;
    static constexpr std::uint32_t kPassIntervalMs = 3000;
    static constexpr int kAllowedFailures = 3;
    static inline const QString kErrorPrefix = QStringLiteral("[Error] Serverlist: ");

    struct TFlight
    {
        QString ServerName;
        QString Landscape;
        QString LandscapeVersion;
        QString TaskDistance;
        bool UseAPassword = false;
        QString JoinTime;
        QString JoinTimeLeft;
        QString MaxUsers;
    };

    // serverURL: the flight's link; none while the server's address is still asked for, in which case
    // reports wait until SetServerURL. caFile: see THttpClient.
    TAlternateServerlist(const platform::Clock& clock, const std::vector<TAlternateServerListRecord>& lists,
                         std::optional<QString> serverURL, const TFlight& flight, const QString& caFile = {});
    ~TAlternateServerlist();
    TAlternateServerlist(const TAlternateServerlist&) = delete;
    TAlternateServerlist& operator=(const TAlternateServerlist&) = delete;

    std::function<void(const QString& textLine)> OnSendStatusTextToServer;
    std::function<void()> OnNeedUpdate;

    void SetServerURL(const QString& serverURL);
    void FlightUpdate(const QString& flightStatus, const QString& flown, const QString& leader);
    void UserAdd(const QString& userName);
    void UserDelete(const QString& userName);
    void UserJoined(const QString& userName);
    void UserEvent(const QString& event, const QString& userName);
    void Talking(const QString& talkingText, const QString& userName);
    void UpdateJoinTime(const QString& joinTime);
    void CTDB(const QString& id);
    // Makes every item not yet handed to the worker due now.
    void SetAllWorkDatesToNow();

    // Ends the flight: drops what was not delivered and hands the flight's deletion, one item per list,
    // to the worker, which is returned so that its owner lets it finish without waiting for it here.
    // Its failures go to onStatusText. Destroying the publisher without it waits for the deletion.
    std::unique_ptr<TServerlistWorker> Finish(std::function<void(const QString& textLine)> onStatusText);

    // Runs the pass and check timers when due (the event loop does it too).
    void PollTimers();
    // Items not yet handed to the worker; whether the worker has work.
    int QueuedCount() const { return static_cast<int>(fWorkList.size()); }
    bool WorkerIdle() const { return fWorker->Idle(); }
    // The list has failed three times in a row and gets nothing more.
    bool GivenUp(int listIndex) const;
    const std::vector<TAlternateServerListRecord>& Lists() const { return fServer; }
    void SetTimeout(std::chrono::milliseconds timeout) { fWorker->SetTimeout(timeout); }

    // The lists as the publisher uses them: those without a location left out, a web address ending
    // in "/", a folder in a path delimiter.
    static std::vector<TAlternateServerListRecord> Normalised(const std::vector<TAlternateServerListRecord>& lists);

private:
    struct TQueued
    {
        int ListIndex;
        TServerlistReport Report;
        QString Stamp;
        std::int64_t ExecuteAfter;
    };
    enum class TDelay
    {
        None,
        ReportDelay,
    };

    void Queue(const std::function<bool(const TAlternateServerListRecord&)>& concerned, const TServerlistReport& report,
               TDelay delay);
    TServerlistReport CreateFlightReport(const TAlternateServerListRecord& list) const;
    TServerlistWorkItem WorkItem(const TQueued& queued) const;
    void HandOver();
    void BatchDone(const std::vector<TServerlistWorker::TResult>& results);
    void tmrCheckTimer();

    const platform::Clock& fClock;
    std::vector<TAlternateServerListRecord> fServer;
    std::optional<QString> fServerURL;
    TFlight fFlight;
    std::vector<TQueued> fWorkList;
    // Handed to the worker and not yet answered, in their order.
    std::vector<TQueued> fHandedOver;
    std::vector<int> fFailuresInARow;
    TClockTimer tmrCheck;
    TClockTimer tmrPass;
    std::unique_ptr<TServerlistWorker> fWorker;
};
