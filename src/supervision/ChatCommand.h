#pragma once

#include "supervision/ClockTimer.h"

#include <QString>

#include <functional>

namespace platform {
class Clock;
}

// A word pilots write in the chat to get an answer (TASKINFO, SERVERINFO, RULES). The answer comes at
// most once a minute: a second request within that minute gets a notice that the command is blocked
// and makes the cool-down last 90 seconds from then on, during which further requests are ignored.
class TChatCommand
{
public:
    static constexpr std::uint32_t kNormalIntervalMs = 60000;
    static constexpr std::uint32_t kBlockedIntervalMs = 90000;

    // raiseEvent: raises an automatic-text event with the asking pilot's name.
    using RaiseEvent = std::function<void(int event, const QString& userName)>;
    TChatCommand(const platform::Clock& clock, QString word, int servedEvent, int blockedEvent,
                 RaiseEvent raiseEvent);

    const QString& Word() const { return fWord; }
    // A chat line of the server's output; the server's own lines ("Server: ...") are never requests.
    void Handle(const QString& textLine);
    // The line asks for this command.
    bool Asks(const QString& textLine) const;
    TClockTimer& CoolDown() { return fCoolDown; }
    void Stop();

    // A line the server wrote as its own speaker: it echoes what it is given to say that way. Only
    // the speaker counts, so a pilot cannot hide a line by writing "Server:" into it.
    static bool IsServerLine(const QString& textLine);

private:
    void CoolDownOver();

    QString fWord;
    int fServedEvent;
    int fBlockedEvent;
    RaiseEvent fRaiseEvent;
    TClockTimer fCoolDown;
};
