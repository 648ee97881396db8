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

// A handler that takes every report and does nothing with it; a user overrides only what it needs.
class TIgnoringOutputHandler : public TServerOutputHandler
{
public:
    void UpdateServerList() override {}
    void ServerlistUpdateJoinTime(int) override {}
    void ServerlistUserAdd(const QString&, bool) override {}
    void ServerlistUserDelete(const QString&, bool) override {}
    void ServerlistUserJoined(const QString&, bool) override {}
    void ServerlistUserEvent(int, const QString&, bool) override {}
    void ServerlistTalking(const QString&, const QString&, bool) override {}
    void AddEvent(int, const QString&) override {}
    void InfoTextHandling(const QString&, const QString&) override {}
    void VoteForKickHandling(const QString&) override {}
    void CheckForAbuse(const QString&) override {}
    void WriteText(const QString&) override {}
    void WriteServerOutput(const QString&) override {}
    void RefreshUserCountLabel() override {}
    bool NotTalkingTimerRunning() const override { return false; }
    void RestartNotTalkingTimer() override {}
};
