#include "core/ClockTimer.h"

#include "platform/Clock.h"

TClockTimer::TClockTimer(const platform::Clock& clock, std::uint32_t intervalMs,
                         std::function<void()> onTimer)
    : fClock(clock), fIntervalMs(intervalMs), fOnTimer(std::move(onTimer))
{
    fWake.setSingleShot(true);
    // A coarse Qt timer may fire a little early; the clock decides, and Wake waits out the rest.
    fWake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fWake, &QTimer::timeout, [this] { Wake(); });
}

void TClockTimer::Start()
{
    fEnabled = true;
    fStartTick = fClock.tickCount();
    fWake.start(static_cast<int>(fIntervalMs));
}

void TClockTimer::Stop()
{
    fEnabled = false;
    fWake.stop();
}

std::uint32_t TClockTimer::Elapsed() const
{
    // Unsigned difference: right across the wrap of the tick count.
    return fClock.tickCount() - fStartTick;
}

void TClockTimer::Poll()
{
    if (!fEnabled || Elapsed() < fIntervalMs) {
        return;
    }
    fStartTick = fClock.tickCount();
    if (fOnTimer) {
        fOnTimer();
    }
}

void TClockTimer::Wake()
{
    Poll();
    if (fEnabled) {
        const std::uint32_t elapsed = Elapsed();
        fWake.start(static_cast<int>(elapsed < fIntervalMs ? fIntervalMs - elapsed : fIntervalMs));
    }
}
