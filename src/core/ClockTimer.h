#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>

namespace platform {
class Clock;
}

// A repeating timer whose expiry is decided by the clock seam. In the running program a Qt timer wakes
// it; tests move their virtual clock and call Poll, so a minute-long time-out ends at once.
class TClockTimer
{
public:
    TClockTimer(const platform::Clock& clock, std::uint32_t intervalMs, std::function<void()> onTimer);
    TClockTimer(const TClockTimer&) = delete;
    TClockTimer& operator=(const TClockTimer&) = delete;

    // Starts counting the interval from now, also when already running.
    void Start();
    void Stop();
    // Takes effect at the next Start.
    void SetInterval(std::uint32_t intervalMs) { fIntervalMs = intervalMs; }
    bool Enabled() const { return fEnabled; }
    std::uint32_t Interval() const { return fIntervalMs; }
    // Runs the handler when a whole interval has passed since the start or the last expiry.
    void Poll();

private:
    std::uint32_t Elapsed() const;
    void Wake();

    const platform::Clock& fClock;
    std::uint32_t fIntervalMs;
    std::function<void()> fOnTimer;
    bool fEnabled = false;
    std::uint32_t fStartTick = 0;
    QTimer fWake;
};
