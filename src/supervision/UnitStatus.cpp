/*
 * Gathers a snapshot of one supervision unit for display: names, status, task, times, pilots and
 * latest events. UnitStatus copies these from the unit and calls PilotState for each user record,
 * disconnected ones included.
 */
#include "supervision/UnitStatus.h"

#include "supervision/FrameServer.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qsizetype kLastEvents = 10;
}

QString PilotState(const TUser& user)
{
    // Flags of earlier stages stay set, so the latest stage is tested first: a pilot who started
    // the task, finished and landed is "landed".
    if (user.Disconnected) {
        return u"disconnected"_s;
    }
    if (user.Crashed) {
        return u"crashed"_s;
    }
    if (user.Landed) {
        return u"landed"_s;
    }
    if (user.Finished) {
        return u"finished"_s;
    }
    if (user.StartedTask) {
        return u"racing"_s;
    }
    if (user.StartedFlight) {
        return u"flying"_s;
    }
    if (user.JoinedGame) {
        return u"joined"_s;
    }
    return u"connected"_s;
}

TStatusServer UnitStatus(TframeServer& unit)
{
    TStatusServer status;
    const auto& servers = unit.Config().DedicatedServers;
    // An index outside the configured servers leaves the name empty.
    if (unit.ServerIndex() >= 0 && unit.ServerIndex() < static_cast<int>(servers.size())) {
        status.Name = servers[static_cast<std::size_t>(unit.ServerIndex())].ServerName;
    }
    status.StatusCode = unit.GetStatus();
    status.Status = StatusWords(status.StatusCode);
    TTaskList& tasks = unit.Tasklist();
    status.Task = status.StatusCode >= 2 ? tasks.GetTaskName(tasks.GetActiveTask(false)) : QString();
    const TServerUnitDisplay& display = unit.Display();
    status.GameTime = display.GameTime;
    status.TimeLeft = display.EstimatedTime;
    status.Leader = display.Leader;
    for (const TUser& user : unit.UserList().Users()) {
        status.Pilots.push_back({user.Name, PilotState(user)});
    }
    const QStringList& memo = unit.StatusMemo();
    // Of 25 lines the last ten, from index 15, are taken; with four lines the start is held at 0
    // and all are taken.
    status.LastEvents = memo.mid(std::max<qsizetype>(0, memo.size() - kLastEvents));
    return status;
}
