/*
 * Turns server events, chat lines and the operator's texts into lines for the server's input box.
 * An event's template is looked up, its variables are filled in, and the resulting lines join a
 * queue that a timer empties; operator texts and composed commands skip that queue. Chat lines are
 * checked for command words, votes and bad words, which can queue an answer or act on a pilot
 * through the user list. The owner has to call Poll repeatedly, since the timers here are driven
 * from it.
 */
#include "supervision/ChatAutomation.h"

#include "core/TextFunctions.h"
#include "flightplans/TaskList.h"
#include "settings/Configuration.h"
#include "supervision/EventKinds.h"
#include "supervision/TextVariables.h"
#include "supervision/UserList.h"
#include "supervision/WordWrap.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
namespace Event = AutomaticTextEvent;

namespace {

QString BlockedNotice(const QString& command)
{
    return command + u" is blocked for a minute to minimze flooding. Try it again in one minute."_s;
}

} // namespace

// The timer and command callbacks capture this object, so it has to stay at one address; copying
// is deleted in the class for that reason too.
TChatAutomation::TChatAutomation(Parts parts, Hooks hooks, int serverIndex)
    : fParts(parts), fHooks(std::move(hooks)), fServerIndex(serverIndex),
      fInputBox(parts.Windows, parts.Clock, parts.Window),
      tmrEvent(parts.Clock, kEventIntervalMs, [this] { tmrEventTimer(); }),
      tmrPeriodicalText(parts.Clock, 60000, [this] { tmrPeriodicalTextTimer(); }),
      fTaskInfo(parts.Clock, u"TASKINFO"_s, Event::UserAskForTaskInfo, Event::TaskInfoBlocked,
                [this](int event, const QString& user) { AddEvent(event, NameForText(user)); }),
      fServerInfo(parts.Clock, u"SERVERINFO"_s, Event::UserAskForServerInfo, Event::ServerInfoBlocked,
                  [this](int event, const QString& user) { AddEvent(event, NameForText(user)); }),
      fRules(parts.Clock, u"RULES"_s, Event::UserAskForRules, Event::RulesBlocked,
             [this](int event, const QString& user) { AddEvent(event, NameForText(user)); })
{
}

TChatAutomation::~TChatAutomation() = default;

// --- what the unit knows ---

int TChatAutomation::Status() const
{
    return fHooks.Status ? fHooks.Status() : 0;
}

TCountdowns TChatAutomation::Countdowns() const
{
    return fHooks.Countdowns ? fHooks.Countdowns() : TCountdowns{};
}

TTaskDatabaseFacts TChatAutomation::TaskDatabase() const
{
    return fHooks.TaskDatabase ? fHooks.TaskDatabase() : TTaskDatabaseFacts{};
}

void TChatAutomation::WriteText(const QString& line) const
{
    if (fHooks.WriteText) {
        fHooks.WriteText(line);
    }
}

const TDedicatedServerConfig* TChatAutomation::Server() const
{
    // An index outside the configured servers gives null, which the join-time methods take as
    // nothing to send.
    const auto& servers = fParts.Config.DedicatedServers;
    return fServerIndex >= 0 && fServerIndex < static_cast<int>(servers.size())
               ? &servers[static_cast<std::size_t>(fServerIndex)]
               : nullptr;
}

// --- sending ---

void TChatAutomation::SendTextToServer(const QString& s, bool SaveHistory)
{
    // The history is filled before the input box is checked, so a text that cannot be sent is
    // still kept there.
    if (SaveHistory) {
        fHistory.Append(s);
    }
    if (!fInputBox.Known()) {
        return;
    }
    // The server drops leading blanks before it looks for the command mark.
    if (s.trimmed().isEmpty() || s.trimmed().startsWith(TServerInputBox::kCommandMark)) {
        // The text goes out untrimmed, and a blank one takes this path as well. Trimming serves
        // the test alone: "  .kick" counts as a command, just as ".kick" does.
        fInputBox.SendCommand(s);
    } else {
        SendChat(s);
    }
}

void TChatAutomation::SendUserListText(const QString& text)
{
    // The blank after the word is part of the test, so a text such as ".kicked" goes out as chat.
    if (text.startsWith(u".kick "_s) || text.startsWith(u".ban "_s)) {
        SendComposedCommand(text);
    } else if (fInputBox.Known()) {
        SendChat(text);
    }
}

void TChatAutomation::SendChat(const QString& text)
{
    // Wrapping comes first and splitting second, so one text can become several chat lines. They
    // go through SendChatLines and not SendCommand, even when a wrapped line begins with the
    // command mark.
    fInputBox.SendChatLines(CheckWordWrap(text).split(TWordWrap::kLineBreak.toString()));
}

void TChatAutomation::SendComposedCommand(const QString& command)
{
    if (fInputBox.Known()) {
        fInputBox.SendCommand(command);
    }
}

void TChatAutomation::WriteToUserInput(const QString& text)
{
    fInputBox.WriteToUserInput(text);
}

QString TChatAutomation::CheckWordWrap(const QString& s) const
{
    return TWordWrap::Wrap(s, fParts.Config.WordWrap);
}

// --- automatic texts ---

std::optional<QString> TChatAutomation::EventText(int event) const
{
    const TConfiguration& config = fParts.Config;
    if (event >= 0 && event < Event::Count) {
        return config.AutomaticText.value(event);
    }
    switch (event) {
    case Event::PeriodicalText:
        // From status 4 on the text is dropped, not postponed, if the settings say so.
        if (config.PeriodicalText.StopWhenRaceStarts && Status() >= 4) {
            return std::nullopt;
        }
        return config.PeriodicalText.PeriodicalText;
    case Event::RulesBlocked:
        return BlockedNotice(u"RULES"_s);
    case Event::CloseWarningAfterAllLanded:
        return config.CloseServerAfterAllLanding.Warning;
    case Event::BadWordWarning:
        return config.BadWords.Warning;
    case Event::ForcedCloseWarning:
        return config.ForceClosingWarning.WarningText;
    case Event::ServerInfoBlocked:
        return BlockedNotice(u"SERVERINFO"_s);
    case Event::TaskInfoBlocked:
        return BlockedNotice(u"TASKINFO"_s);
    default:
        return std::nullopt;
    }
}

void TChatAutomation::AddEvent(int Event, const QString& SomeText)
{
    // No text means the event is dropped here; an empty text goes on, but AddToEventList then
    // queues nothing for it.
    const std::optional<QString> text = EventText(Event);
    if (!text) {
        return;
    }
    TTextVariables variables;
    SetVariables(variables, Event, SomeText);
    AddToEventList(variables.Replace(*text).trimmed());
    // A timer that is already running is left alone; the new lines wait behind those queued before
    // them.
    if (!tmrEvent.Enabled()) {
        tmrEvent.Start();
    }
}

void TChatAutomation::SetVariables(TTextVariables& variables, int event, const QString& someText)
{
    // Builds a getter for one member of the database facts. It yields an empty text when the
    // database is switched off or knows nothing of the task, so the variable vanishes from the
    // line instead of showing stale data.
    const auto fromDatabase = [this](QString TTaskDatabaseFacts::*value) {
        return [this, value] {
            if (!fParts.Config.CTDB.UseCTDB) {
                return QString();
            }
            const TTaskDatabaseFacts facts = TaskDatabase();
            return facts.Known ? facts.*value : QString();
        };
    };
    variables.Set(u"CTDB_SHORTNAME"_s, fromDatabase(&TTaskDatabaseFacts::ShortName));
    variables.Set(u"CTDB_BESTRESULT"_s, fromDatabase(&TTaskDatabaseFacts::BestResult));
    variables.Set(u"CTDB_BESTONLINERESULT"_s, fromDatabase(&TTaskDatabaseFacts::BestOnlineResult));
    variables.Set(u"USER"_s, [someText] { return someText; });
    variables.Set(u"TASKNAME"_s, [this] { return TaskName(); });
    variables.Set(u"TASKINFO"_s, [this] { return GetCurrentFlightParameters(); });
    variables.Set(u"RULES"_s, [this] { return fParts.Config.AutomaticText.value(Event::UserAskForRules); });
    // The two closing warnings count down to different moments, so the getter carries the event
    // number along. Other events leave this variable unset.
    if (event == Event::CloseWarningAfterAllLanded || event == Event::ForcedCloseWarning) {
        variables.Set(u"REMAININGTIME"_s, [this, event] { return RemainingTime(event); });
    }
}

QString TChatAutomation::TaskName()
{
    const TTask* task = fParts.Tasks.Task(fParts.Tasks.GetActiveTask(true));
    if (task == nullptr) {
        return {};
    }
    const QString fileName = QFileInfo(task->Filename()).fileName();
    const qsizetype extension = fileName.indexOf(u".fpl"_s);
    // Cuts at the first ".fpl", matched with case: "Race1.fpl" gives "Race1", and a name without
    // it gives an empty text.
    return extension < 0 ? QString() : fileName.left(extension);
}

QString TChatAutomation::RemainingTime(int event) const
{
    qint64 seconds = 0;
    if (event == Event::CloseWarningAfterAllLanded) {
        // Without the hook the configured delay stands in: 5 minutes give 300000 ms, and a
        // negative setting counts as 0 before the conversion to unsigned.
        const std::uint32_t countdownMs =
            fHooks.CloseCountdownMs ? fHooks.CloseCountdownMs()
                                    : static_cast<std::uint32_t>(std::max(
                                          0, fParts.Config.CloseServerAfterAllLanding.AfterMinutes)) *
                                          60000U;
        // Rounds to the nearest second, so a countdown read slightly late, at 299600 ms, still
        // gives 300 seconds and not 299.
        seconds = static_cast<qint64>(std::nearbyint(countdownMs / 1000.0));
    } else {
        // Whole minutes, hours included: a warning an hour and a half ahead says 90 minutes.
        const qint64 left = fHooks.MillisecondsToForcedStop ? fHooks.MillisecondsToForcedStop() : 0;
        // An overdue stop counts as 0. Part seconds are cut off here: 59999 ms give 59 seconds.
        seconds = std::max<qint64>(0, left) / 1000;
    }
    return TTaskDescription::MinutesText(seconds);
}

// Queues without starting the event timer; AddEvent does that after calling this.
void TChatAutomation::AddToEventList(const QString& textLine)
{
    for (const QString& line : textLine.split(TWordWrap::kLineBreak.toString())) {
        if (!line.isEmpty()) {
            fAllEvents << line;
        }
    }
}

void TChatAutomation::tmrEventTimer()
{
    // The timer works as a single shot that is started again below while lines remain. With an
    // empty queue it stays stopped until the next AddEvent.
    tmrEvent.Stop();
    if (fAllEvents.isEmpty()) {
        return;
    }
    // Without an input box the line stays at the head of the queue and is tried again at the next
    // interval, so automatic texts are delayed, not lost.
    if (fInputBox.Known()) {
        SendChat(fAllEvents.takeFirst());
    }
    if (!fAllEvents.isEmpty()) {
        tmrEvent.Start();
    }
}

QString TChatAutomation::GetCurrentFlightParameters()
{
    // The facts are held in a local because Text receives their address; a null pointer there
    // tells it that the database is not in use.
    const TTaskDatabaseFacts facts = fParts.Config.CTDB.UseCTDB ? TaskDatabase() : TTaskDatabaseFacts{};
    return TTaskDescription(fParts.Tasks, fParts.Tasks.GetActiveTask(true))
        .Text(Status(), Countdowns(), fParts.Config.CTDB.UseCTDB ? &facts : nullptr);
}

// --- chat lines ---

void TChatAutomation::InfoTextHandling(const QString& textLine, const QString& textCommand)
{
    for (TChatCommand* command : {&fTaskInfo, &fServerInfo, &fRules}) {
        if (command->Word().compare(textCommand, Qt::CaseInsensitive) == 0) {
            command->Handle(textLine);
        }
    }
}

void TChatAutomation::VoteForKickHandling(const QString& textLine)
{
    if (fParts.Config.UseVoteKick) {
        fParts.Users.VoteKick(textLine);
        fParts.Users.CheckVotes(false);
    }
}

void TChatAutomation::CheckForAbuse(const QString& textLine)
{
    const TBadWordConfig& badWords = fParts.Config.BadWords;
    // The server's own lines are skipped, so a listed word in them has no pilot punished.
    if (!badWords.UseIt || TChatCommand::IsServerLine(textLine)) {
        return;
    }
    for (const QString& word : badWords.BadWords) {
        if (!ContainsText(textLine, word)) {
            continue;
        }
        const QString pilot = TextBeforeColon(textLine);
        switch (static_cast<BadWordAction>(badWords.Action)) {
        case BadWordAction::Kick:
            ActionBecauseBadLanguage(pilot, false);
            break;
        case BadWordAction::Ban:
            ActionBecauseBadLanguage(pilot, true);
            break;
        case BadWordAction::KickAfterWarning:
        case BadWordAction::BanAfterWarning:
            // AddWarning decides the step: true means the pilot is warned this time, false that
            // the kick or ban follows.
            if (fParts.Users.AddWarning(pilot)) {
                AddEvent(Event::BadWordWarning, NameForText(pilot));
            } else {
                ActionBecauseBadLanguage(
                    pilot, badWords.Action == static_cast<std::uint8_t>(BadWordAction::BanAfterWarning));
            }
            break;
        }
        // The first listed word found settles the line, so several bad words in one line lead to a
        // single warning or action.
        return;
    }
}

void TChatAutomation::ActionBecauseBadLanguage(const QString& UserName, bool Banning)
{
    // The user list acts on an ID, not a name, so the name taken from the chat line is looked up
    // first.
    const QString id = fParts.Users.GetID(UserName);
    if (Banning) {
        WriteText(u"Ban user \""_s + UserName + u"\" because of bad language."_s);
        fParts.Users.BanUser(id);
    } else {
        WriteText(u"Kick user \""_s + UserName + u"\" because of bad language."_s);
        fParts.Users.KickUser(id);
    }
}

// --- join time ---

void TChatAutomation::ChangeLargerJoinTime()
{
    const TDedicatedServerConfig* server = Server();
    if (server == nullptr) {
        return;
    }
    // Three ranges: 999999 or more is sent as "inf", 60 to 999998 as the number, and below 60
    // nothing is sent. A limit of 90 gives ".stopjoin 90".
    if (server->JoinTimeLimit >= kNoJoinLimit) {
        SendComposedCommand(u".stopjoin inf"_s);
    } else if (server->JoinTimeLimit >= kSmallestJoinLimitSent) {
        SendComposedCommand(u".stopjoin "_s + QString::number(server->JoinTimeLimit));
    }
}

void TChatAutomation::UserListOnFirstUserConnected()
{
    const TDedicatedServerConfig* server = Server();
    if (server == nullptr || !server->ResetStopJoinWithFirstUser) {
        return;
    }
    WriteText(u"First users connected to server. StopJoin time will be reseted."_s);
    SendComposedCommand(u".stopjoin "_s + QString::number(server->JoinTimeLimit));
}

// --- timers ---

void TChatAutomation::SwitchPeriodicalText()
{
    const TPeriodicalTextConfig& periodical = fParts.Config.PeriodicalText;
    // An interval below a minute would say the text at every cycle.
    tmrPeriodicalText.SetInterval(static_cast<std::uint32_t>(std::max(1, periodical.EveryMinute)) * 60000U);
    // The interval has been set by now, so a start here already uses the new one: 15 minutes are
    // 900000 ms, and 0 is raised to one minute.
    if (periodical.UsePeriodicalText) {
        tmrPeriodicalText.Start();
    } else {
        tmrPeriodicalText.Stop();
    }
}

void TChatAutomation::StopPeriodicalText()
{
    tmrPeriodicalText.Stop();
}

void TChatAutomation::tmrPeriodicalTextTimer()
{
    // The timer is restarted even when nothing was said, so the text comes back by itself once the
    // status rises above 0 or a text is configured.
    tmrPeriodicalText.Stop();
    if (Status() > 0 && !fParts.Config.PeriodicalText.PeriodicalText.trimmed().isEmpty()) {
        AddEvent(Event::PeriodicalText, QString());
    }
    tmrPeriodicalText.Start();
}

void TChatAutomation::Poll()
{
    fInputBox.Poll();
    // The event timer is polled before the periodical one, so a periodical text queued in this
    // call goes out in a later call at the earliest.
    tmrEvent.Poll();
    tmrPeriodicalText.Poll();
    fTaskInfo.CoolDown().Poll();
    fServerInfo.CoolDown().Poll();
    fRules.CoolDown().Poll();
}
