/*
 * Announces a flight and its events to a set of server lists, each reached by a web request or
 * through a file. An event becomes one queue entry per concerned list, and a timed pass hands the
 * due entries to the worker as a batch. The results return to BatchDone, which matches them to the
 * entries by position and keeps the undelivered ones for another try. Nothing is handed over until
 * the server URL is set, and the timers advance only when PollTimers is called. Finish ends the
 * reporting and gives the worker away with the deletion of the flight as its last job.
 */
#include "web/AlternateServerlist.h"

#include "platform/Clock.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr std::int64_t kMinuteMs = 60000;

bool IsWeb(const TAlternateServerListRecord& list)
{
    return list.FileType == TServerlistWorkItem::kWebRequest;
}
} // namespace

// The failure counters are sized from fServer, so fServer has to be declared before them in the
// class: members are initialised in declaration order.
TAlternateServerlist::TAlternateServerlist(const platform::Clock& clock,
                                           const std::vector<TAlternateServerListRecord>& lists,
                                           std::optional<QString> serverURL, const TFlight& flight,
                                           const QString& caFile)
    : fClock(clock), fServer(Normalised(lists)), fServerURL(std::move(serverURL)), fFlight(flight),
      fFailuresInARow(fServer.size(), 0), tmrCheck(clock, kCheckIntervalMs, [this] { tmrCheckTimer(); }),
      tmrPass(clock, kPassIntervalMs, [this] { HandOver(); }),
      fWorker(std::make_unique<TServerlistWorker>(caFile))
{
    fWorker->OnBatchDone = [this](const std::vector<TServerlistWorker::TResult>& results) { BatchDone(results); };
    for (std::size_t i = 0; i < fServer.size(); ++i) {
        // Comparing addresses picks exactly one list, because the createflight report carries that
        // list's own settings and cannot be shared.
        Queue([&](const TAlternateServerListRecord& list) { return &list == &fServer[i]; },
              CreateFlightReport(fServer[i]), TDelay::None);
    }
    tmrCheck.Start();
    tmrPass.Start();
}

TAlternateServerlist::~TAlternateServerlist()
{
    // An empty fWorker means Finish has already run and its caller owns the worker.
    if (fWorker) {
        Finish({}); // the returned worker waits for the deletion as it goes
    }
}

std::vector<TAlternateServerListRecord>
TAlternateServerlist::Normalised(const std::vector<TAlternateServerListRecord>& lists)
{
    std::vector<TAlternateServerListRecord> result;
    for (TAlternateServerListRecord list : lists) {
        // Lists without a target are dropped, so a ListIndex counts within fServer and not within
        // the configured lists: of three lists with the second empty, the third gets index 1.
        if (list.Server.isEmpty()) {
            continue;
        }
        if (IsWeb(list)) {
            if (!list.Server.endsWith(u'/')) {
                list.Server += u'/';
            }
        } else if (!list.Server.endsWith(u'/') && !list.Server.endsWith(QDir::separator())) {
            // A file target may end in either "/" or the platform's separator; one that ends in
            // neither gets the platform's. The file name can then be appended directly.
            list.Server += QDir::separator();
        }
        result.push_back(std::move(list));
    }
    return result;
}

TServerlistReport TAlternateServerlist::CreateFlightReport(const TAlternateServerListRecord& list) const
{
    using ServerlistEncoding::Boolean;
    return {u"createflight"_s,
            {{u"servername"_s, fFlight.ServerName},
             {u"landscape"_s, fFlight.Landscape},
             {u"landscapeversion"_s, fFlight.LandscapeVersion},
             {u"tasklength"_s, fFlight.TaskDistance},
             {u"private"_s, Boolean(fFlight.UseAPassword)},
             {u"jointime"_s, fFlight.JoinTime},
             {u"jointimeleft"_s, fFlight.JoinTimeLeft},
             {u"maxuser"_s, fFlight.MaxUsers},
             {u"usersenabled"_s, Boolean(list.UseUsers)},
             {u"talkingenabled"_s, Boolean(list.UseTalk)},
             {u"eventsenabled"_s, Boolean(list.UseEvents)},
             {u"delay"_s, QString::number(list.ReportDelay)}}};
}

void TAlternateServerlist::Queue(const std::function<bool(const TAlternateServerListRecord&)>& concerned,
                                 const TServerlistReport& report, TDelay delay)
{
    tmrCheck.Stop();
    const std::int64_t now = fClock.utcMilliseconds();
    // The stamp is the moment of reporting. It is stored with the entry, so a delayed or repeated
    // delivery still carries the original time.
    const QString stamp = ServerlistEncoding::Stamp(now);
    for (std::size_t i = 0; i < fServer.size(); ++i) {
        const TAlternateServerListRecord& list = fServer[i];
        if (!concerned(list) || GivenUp(static_cast<int>(i))) {
            continue;
        }
        // ReportDelay is in minutes: 5 makes the entry due 300000 ms from now, and a negative
        // value counts as 0. kMinuteMs is 64 bits wide, so the product cannot overflow an int.
        const std::int64_t due = delay == TDelay::ReportDelay ? now + std::max(0, list.ReportDelay) * kMinuteMs : now;
        fWorkList.push_back({static_cast<int>(i), report, stamp, due});
    }
    // The two minutes start again with every report.
    tmrCheck.Start();
}

void TAlternateServerlist::SetServerURL(const QString& serverURL)
{
    // Opens the gate in HandOver. The URL is read when a work item is built, so entries queued
    // earlier get it too.
    fServerURL = serverURL;
}

void TAlternateServerlist::FlightUpdate(const QString& flightStatus, const QString& flown, const QString& leader)
{
    Queue([](const auto&) { return true; },
          {u"updateflight"_s, {{u"status"_s, flightStatus}, {u"flown"_s, flown}, {u"leader"_s, leader}}},
          TDelay::None);
}

void TAlternateServerlist::UserAdd(const QString& userName)
{
    Queue([](const auto&) { return true; }, {u"useradd"_s, {{u"username"_s, userName}}}, TDelay::None);
}

void TAlternateServerlist::UserDelete(const QString& userName)
{
    Queue([](const auto&) { return true; }, {u"userdelete"_s, {{u"username"_s, userName}}}, TDelay::None);
}

void TAlternateServerlist::UserJoined(const QString& userName)
{
    Queue([](const auto&) { return true; }, {u"userjoined"_s, {{u"username"_s, userName}}}, TDelay::None);
}

void TAlternateServerlist::UserEvent(const QString& event, const QString& userName)
{
    // Events and talk wait for the list's delay while the other reports are due at once, so
    // reports can leave out of order: with a delay of 5, an event at 12:00 goes out after a
    // userdelete from 12:02.
    Queue([](const auto& list) { return list.UseEvents; },
          {u"event"_s, {{u"username"_s, userName}, {u"event"_s, event}}}, TDelay::ReportDelay);
}

void TAlternateServerlist::Talking(const QString& talkingText, const QString& userName)
{
    Queue([](const auto& list) { return list.UseTalk; },
          {u"talking"_s, {{u"username"_s, userName}, {u"talk"_s, talkingText}}}, TDelay::ReportDelay);
}

void TAlternateServerlist::UpdateJoinTime(const QString& joinTime)
{
    Queue([](const auto&) { return true; }, {u"stopjoinchange"_s, {{u"jointime"_s, joinTime}}}, TDelay::None);
}

void TAlternateServerlist::CTDB(const QString& id)
{
    Queue([](const auto& list) { return list.UseCTDB; }, {u"ctdb"_s, {{u"ctdbid"_s, id}}}, TDelay::None);
}

void TAlternateServerlist::SetAllWorkDatesToNow()
{
    const std::int64_t now = fClock.utcMilliseconds();
    // Reaches only entries still queued, not those already with the worker. They leave with the
    // next pass that may hand over, and their stamps stay as they were.
    for (TQueued& queued : fWorkList) {
        queued.ExecuteAfter = now;
    }
}

bool TAlternateServerlist::GivenUp(int listIndex) const
{
    // Counts failures in a row, as one delivery sets the counter back to 0. An index out of range
    // counts as not given up.
    return listIndex >= 0 && listIndex < static_cast<int>(fFailuresInARow.size()) &&
           fFailuresInARow[static_cast<std::size_t>(listIndex)] >= kAllowedFailures;
}

TServerlistWorkItem TAlternateServerlist::WorkItem(const TQueued& queued) const
{
    const TAlternateServerListRecord& list = fServer[static_cast<std::size_t>(queued.ListIndex)];
    // Both callers check that the URL is set before they come here, so the empty fallback only
    // keeps this line valid by itself.
    const QString url = fServerURL.value_or(QString());
    TServerlistWorkItem item;
    item.Action = IsWeb(list) ? TServerlistWorkItem::kWebRequest : list.FileType;
    item.TargetFolder = list.Server;
    item.TargetFile = list.HandlingFile;
    item.ExtraInfos = IsWeb(list) ? ServerlistEncoding::WebQuery(queued.Report, url, queued.Stamp)
                                  : ServerlistEncoding::FileLine(queued.Report, url, queued.Stamp);
    item.ExecuteAfter = queued.ExecuteAfter;
    item.ListIndex = queued.ListIndex;
    return item;
}

void TAlternateServerlist::PollTimers()
{
    // The pass runs first, so reports queued by an update from tmrCheck wait for the next pass.
    tmrPass.Poll();
    tmrCheck.Poll();
}

void TAlternateServerlist::HandOver()
{
    // Only one batch is out at a time: BatchDone pairs results with fHandedOver by position, and a
    // second batch would mix up the pairs.
    if (!fServerURL || !fWorker || !fHandedOver.empty()) {
        return;
    }
    const std::int64_t now = fClock.utcMilliseconds();
    std::vector<TServerlistWorkItem> batch;
    std::vector<TQueued> waiting;
    for (TQueued& queued : fWorkList) {
        if (queued.ExecuteAfter <= now) {
            batch.push_back(WorkItem(queued));
            // Moved only after WorkItem has read the entry. Batch and fHandedOver grow together,
            // so equal positions mean the same report.
            fHandedOver.push_back(std::move(queued));
        } else {
            waiting.push_back(std::move(queued));
        }
    }
    fWorkList = std::move(waiting);
    // Both lists are settled before this call, so BatchDone finds them complete whenever it runs.
    // An empty batch leaves fHandedOver empty and does not hold up the next pass.
    fWorker->Deliver(std::move(batch));
}

void TAlternateServerlist::BatchDone(const std::vector<TServerlistWorker::TResult>& results)
{
    std::vector<TQueued> kept;
    for (std::size_t i = 0; i < results.size() && i < fHandedOver.size(); ++i) {
        const TServerlistWorker::TResult& result = results[i];
        const auto list = static_cast<std::size_t>(fHandedOver[i].ListIndex);
        switch (result.Outcome) {
        case TServerlistWorker::TOutcome::Delivered:
            fFailuresInARow[list] = 0;
            break;
        case TServerlistWorker::TOutcome::Failed:
            // Counts entries, not batches: two failed reports to one list in the same batch add
            // two.
            ++fFailuresInARow[list];
            if (OnSendStatusTextToServer) {
                OnSendStatusTextToServer(kErrorPrefix + result.ErrorText);
            }
            kept.push_back(std::move(fHandedOver[i]));
            break;
        case TServerlistWorker::TOutcome::NotTried:
            // Kept without touching the counter, since a report that was not tried says nothing
            // about the list.
            kept.push_back(std::move(fHandedOver[i]));
            break;
        }
    }
    fHandedOver.clear();
    // What was not delivered goes first again, before what was reported meanwhile.
    kept.insert(kept.end(), std::make_move_iterator(fWorkList.begin()), std::make_move_iterator(fWorkList.end()));
    fWorkList.clear();
    // Filtering comes after all results are counted, so a list that has just reached the limit
    // loses its newly queued reports as well. If A was delivered, B failed and C was queued
    // meanwhile, the new order is B, C, provided their lists are not given up.
    for (TQueued& queued : kept) {
        if (!GivenUp(queued.ListIndex)) {
            fWorkList.push_back(std::move(queued));
        }
    }
}

void TAlternateServerlist::tmrCheckTimer()
{
    // Stopped first so that it cannot fire again during OnNeedUpdate, unless a report queued there
    // starts it anew.
    tmrCheck.Stop();
    if (OnNeedUpdate) {
        OnNeedUpdate();
    }
    if (fWorker) { // not ended by the update
        tmrCheck.Start();
    }
}

// Call this once at most: it moves the worker out and then uses it without a test. The caller owns
// the result and decides how long it lives.
std::unique_ptr<TServerlistWorker> TAlternateServerlist::Finish(std::function<void(const QString& textLine)> onStatusText)
{
    tmrCheck.Stop();
    tmrPass.Stop();
    // Reports still waiting are dropped. A batch already with the worker is not recalled, and its
    // results go to the handler set below.
    fWorkList.clear();
    std::unique_ptr<TServerlistWorker> worker = std::move(fWorker);
    // Captures the callback and not this, because the worker may outlive this object. Whatever
    // onStatusText refers to must therefore last as long as the worker.
    worker->OnBatchDone = [onStatusText](const std::vector<TServerlistWorker::TResult>& results) {
        for (const TServerlistWorker::TResult& result : results) {
            if (result.Outcome == TServerlistWorker::TOutcome::Failed && onStatusText) {
                onStatusText(kErrorPrefix + result.ErrorText);
            }
        }
    };
    if (!fServerURL) {
        return worker; // the flight was never announced
    }
    std::vector<TServerlistWorkItem> deletions;
    const TServerlistReport deleteFlight{u"deleteflight"_s, {}};
    const std::int64_t now = fClock.utcMilliseconds();
    for (std::size_t i = 0; i < fServer.size(); ++i) {
        // Also to a list given up: one last try, so that it does not show the flight for ever.
        deletions.push_back(WorkItem({static_cast<int>(i), deleteFlight, ServerlistEncoding::Stamp(now), now}));
    }
    // Goes straight to the worker, since the queue is no longer passed on once fWorker has been
    // moved out.
    worker->Deliver(std::move(deletions));
    return worker;
}
