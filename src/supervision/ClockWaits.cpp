#include "supervision/ClockWaits.h"

#include "platform/Clock.h"

#include <algorithm>

TClockWaits::TClockWaits(const platform::Clock& clock) : fClock(clock)
{
    fWake.setSingleShot(true);
    // A coarse Qt timer may fire a little early; the clock decides, and the next wake waits out the rest.
    fWake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fWake, &QTimer::timeout, [this] { Poll(); });
}

TClockWaits::SleepAwaiter::~SleepAwaiter()
{
    if (fId != 0) {
        fWaits.Remove(fId);
    }
}

void TClockWaits::SleepAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    fId = fWaits.Add(fMilliseconds, waiting);
}

std::uint64_t TClockWaits::Add(std::uint32_t milliseconds, std::coroutine_handle<> handle)
{
    const std::uint64_t id = fNextId++;
    fWaiting.push_back({id, fClock.tickCount(), milliseconds, handle});
    ScheduleWake();
    return id;
}

void TClockWaits::Remove(std::uint64_t id)
{
    std::erase_if(fWaiting, [id](const Waiting& waiting) { return waiting.Id == id; });
}

std::uint32_t TClockWaits::Remaining(const Waiting& waiting) const
{
    // Unsigned difference: right across the wrap of the tick count.
    const std::uint32_t elapsed = fClock.tickCount() - waiting.StartTick;
    return elapsed >= waiting.Milliseconds ? 0 : waiting.Milliseconds - elapsed;
}

std::optional<std::uint32_t> TClockWaits::MillisecondsToNextWake() const
{
    std::optional<std::uint32_t> nearest;
    for (const Waiting& waiting : fWaiting) {
        const std::uint32_t remaining = Remaining(waiting);
        if (!nearest || remaining < *nearest) {
            nearest = remaining;
        }
    }
    return nearest;
}

void TClockWaits::Poll()
{
    // Resuming one coroutine may add waits, or end other coroutines and so remove theirs: collect the
    // due ones first, and resume each only while it is still registered.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> due;
    for (const Waiting& waiting : fWaiting) {
        if (Remaining(waiting) == 0) {
            due.emplace_back(fClock.tickCount() - waiting.StartTick - waiting.Milliseconds, waiting.Id);
        }
    }
    // The longest overdue first, then in the order the waits began.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [overdue, id] : due) {
        const auto found =
            std::find_if(fWaiting.begin(), fWaiting.end(),
                         [waitId = id](const Waiting& waiting) { return waiting.Id == waitId; });
        if (found == fWaiting.end()) {
            continue;
        }
        const std::coroutine_handle<> handle = found->Handle;
        fWaiting.erase(found);
        handle.resume();
    }
    ScheduleWake();
}

void TClockWaits::ScheduleWake()
{
    const auto next = MillisecondsToNextWake();
    if (!next) {
        fWake.stop();
        return;
    }
    fWake.start(static_cast<int>(std::min<std::uint32_t>(*next, 1U << 30)));
}
