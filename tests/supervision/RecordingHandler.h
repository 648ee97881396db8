#pragma once

#include "supervision/ServerOutputHandler.h"

#include <QStringList>

// Writes down every call the interpreter makes on its handler, one short text per call, in order.
// A server-list call made while the flight is started carries " [flight]".
class TRecordingHandler final : public TServerOutputHandler
{
public:
    QStringList Calls;
    bool QuietTimerRunning = false;

    void UpdateServerList() override;
    void ServerlistUpdateJoinTime(int status) override;
    void ServerlistUserAdd(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserDelete(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserJoined(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted) override;
    void ServerlistTalking(const QString& talkingText, const QString& userName,
                           bool flightIsStarted) override;
    void AddEvent(int event, const QString& someText) override;
    void InfoTextHandling(const QString& textLine, const QString& textCommand) override;
    void VoteForKickHandling(const QString& textLine) override;
    void CheckForAbuse(const QString& textLine) override;
    void WriteText(const QString& s) override;
    void WriteServerOutput(const QString& textLine) override;
    void RefreshUserCountLabel() override;
    bool NotTalkingTimerRunning() const override { return QuietTimerRunning; }
    void RestartNotTalkingTimer() override;

    // The calls whose text begins with the prefix.
    QStringList Only(const QString& prefix) const;

private:
    void Record(const QString& call, bool flightIsStarted);
};
