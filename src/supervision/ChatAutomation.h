#pragma once

#include "supervision/ChatCommand.h"
#include "supervision/ClockTimer.h"
#include "supervision/SendHistory.h"
#include "supervision/ServerInputBox.h"
#include "supervision/TaskDescription.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace platform {
class Clock;
class WindowSystem;
} // namespace platform
class TCondorWindow;
class TTaskList;
class TTextVariables;
class TUserList;
struct TConfiguration;
struct TDedicatedServerConfig;

// Everything a supervision unit says through its server's input box: the operator's texts, the
// automatic texts of server events with their variables, the periodical text, the answers to the chat
// commands TASKINFO, SERVERINFO and RULES, warnings, kicks and bans for bad language, the vote kick and
// the join-time commands. Automatic texts wait in a queue that lets one line out every 500 ms.
//
// Only the commands this class composes (".stopjoin"), the pilot list's ".kick" and ".ban" and the
// operator's own texts reach the server as commands; every line built from what pilots or flight plans
// say goes out as chat, also when wrapping moves such a value to the start of a line.
class TChatAutomation
{
public:
    // The parts of the unit the chat works on; all outlive it.
    struct Parts
    {
        platform::WindowSystem& Windows;
        const platform::Clock& Clock;
        const TCondorWindow& Window; // its input box
        TUserList& Users;
        TTaskList& Tasks;
        const TConfiguration& Config; // the unit's own copy of the settings
    };

    // What only the unit knows; each has the default given when not set.
    struct Hooks
    {
        std::function<int()> Status;                        // the unit's status code; 0
        std::function<TCountdowns()> Countdowns;            // the status box's countdowns; none shown
        std::function<void(const QString& line)> WriteText; // a line to the status memo; nothing
        std::function<TTaskDatabaseFacts()> TaskDatabase;   // the task database on the task; unknown
        // The close countdown after all pilots landed; AfterMinutes of the settings.
        std::function<std::uint32_t()> CloseCountdownMs;
        // Time left until the server is forced to stop; 0.
        std::function<qint64()> MillisecondsToForcedStop;
    };

    static constexpr std::uint32_t kEventIntervalMs = 500;
    static constexpr int kNoJoinLimit = 999999;
    static constexpr int kSmallestJoinLimitSent = 60;

    TChatAutomation(Parts parts, Hooks hooks, int serverIndex);
    TChatAutomation(const TChatAutomation&) = delete;
    TChatAutomation& operator=(const TChatAutomation&) = delete;
    ~TChatAutomation();

    void SetServerIndex(int serverIndex) { fServerIndex = serverIndex; }

    // --- sending ---
    // A text of the operator (or of the controller for all servers): one beginning with "." is a
    // command and goes out unchanged; any other is wrapped and said as chat. Lost when the server
    // window has no input box.
    void SendTextToServer(const QString& s, bool SaveHistory);
    // What the pilot list sends: its ".kick " and ".ban " commands, and its vote-kick texts as chat.
    void SendUserListText(const QString& text);
    void WriteToUserInput(const QString& text);
    QString CheckWordWrap(const QString& s) const;

    // --- automatic texts ---
    // Builds the text of an event (0 to 30, or 99 and 993 to 998) with its variables and queues it;
    // someText: the pilot or pilots of the event.
    void AddEvent(int Event, const QString& SomeText);
    // Queues the non-empty lines of a text.
    void AddToEventList(const QString& textLine);
    const QStringList& QueuedLines() const { return fAllEvents; }
    // The text of %TASKINFO%.
    QString GetCurrentFlightParameters();

    // --- every chat line of the server's output ---
    void InfoTextHandling(const QString& textLine, const QString& textCommand);
    void VoteForKickHandling(const QString& textLine);
    void CheckForAbuse(const QString& textLine);
    void ActionBecauseBadLanguage(const QString& UserName, bool Banning);

    // --- join time ---
    // After a task was started: a join time limit of an hour or more (or none) is set on the server.
    void ChangeLargerJoinTime();
    // A pilot connected to the empty server.
    void UserListOnFirstUserConnected();

    // --- timers the unit drives ---
    // Runs the periodical text exactly when the settings switch it on, at their interval.
    void SwitchPeriodicalText();
    void StopPeriodicalText();
    bool PeriodicalTextRunning() const { return tmrPeriodicalText.Enabled(); }
    void StopTaskInfoCoolDown() { fTaskInfo.Stop(); }
    void StopServerInfoCoolDown() { fServerInfo.Stop(); }
    // Runs what is due of every timer of the chat.
    void Poll();

    TSendHistory& History() { return fHistory; }
    TChatCommand& TaskInfo() { return fTaskInfo; }
    TChatCommand& ServerInfo() { return fServerInfo; }
    TChatCommand& Rules() { return fRules; }
    TClockTimer& EventTimer() { return tmrEvent; }
    TClockTimer& PeriodicalTextTimer() { return tmrPeriodicalText; }
    TServerInputBox& InputBox() { return fInputBox; }

private:
    // The configured text of an event, or nothing when the event has none or is dropped.
    std::optional<QString> EventText(int event) const;
    void SetVariables(TTextVariables& variables, int event, const QString& someText);
    QString TaskName();
    QString RemainingTime(int event) const;
    void SendChat(const QString& text);
    void SendComposedCommand(const QString& command);
    void tmrEventTimer();
    void tmrPeriodicalTextTimer();

    int Status() const;
    TCountdowns Countdowns() const;
    TTaskDatabaseFacts TaskDatabase() const;
    void WriteText(const QString& line) const;
    const TDedicatedServerConfig* Server() const;

    Parts fParts;
    Hooks fHooks;
    int fServerIndex;
    TServerInputBox fInputBox;
    QStringList fAllEvents;
    TSendHistory fHistory;
    TClockTimer tmrEvent;
    TClockTimer tmrPeriodicalText;
    TChatCommand fTaskInfo;
    TChatCommand fServerInfo;
    TChatCommand fRules;
};
