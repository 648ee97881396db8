#pragma once

#include <QString>

// What the output interpreter hands on to the supervision unit that owns it: the server-list reports,
// the automatic texts and chat checks, the memos, the user count and the quiet timer. The unit
// implements it; the interpreter knows nothing else of the unit.
class TServerOutputHandler
{
public:
    virtual ~TServerOutputHandler() = default;

    // --- server lists ---
    virtual void UpdateServerList() = 0;
    virtual void ServerlistUpdateJoinTime(int status) = 0;
    virtual void ServerlistUserAdd(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserDelete(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserJoined(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistTalking(const QString& talkingText, const QString& userName,
                                   bool flightIsStarted) = 0;

    // --- chat automation ---
    virtual void AddEvent(int event, const QString& someText) = 0;
    virtual void InfoTextHandling(const QString& textLine, const QString& textCommand) = 0;
    virtual void VoteForKickHandling(const QString& textLine) = 0;
    virtual void CheckForAbuse(const QString& textLine) = 0;

    // --- memos and panel ---
    virtual void WriteText(const QString& s) = 0;
    virtual void WriteServerOutput(const QString& textLine) = 0;
    virtual void RefreshUserCountLabel() = 0;

    // --- the quiet timer (20 seconds without chat) ---
    virtual bool NotTalkingTimerRunning() const = 0;
    virtual void RestartNotTalkingTimer() = 0;
};
