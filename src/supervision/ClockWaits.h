#pragma once

#include <QTimer>

#include <coroutine>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {
class Clock;
}

// The waits of every waiting operation of the program, decided by the clock seam. In the running program
// one Qt timer wakes at the nearest end of a wait; tests move their virtual clock and call Poll, so an
// operation that waits a minute for a server runs through at once.
class TClockWaits
{
public:
    explicit TClockWaits(const platform::Clock& clock);
    TClockWaits(const TClockWaits&) = delete;
    TClockWaits& operator=(const TClockWaits&) = delete;
    // Waits still registered are never resumed.
    ~TClockWaits() = default;

    class SleepAwaiter
    {
    public:
        SleepAwaiter(TClockWaits& waits, std::uint32_t milliseconds)
            : fWaits(waits), fMilliseconds(milliseconds)
        {
        }
        SleepAwaiter(const SleepAwaiter&) = delete;
        SleepAwaiter& operator=(const SleepAwaiter&) = delete;
        // A coroutine destroyed while it waits takes its wait away with it.
        ~SleepAwaiter();

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() noexcept { fId = 0; }

    private:
        TClockWaits& fWaits;
        std::uint32_t fMilliseconds;
        std::uint64_t fId = 0;
    };

    // co_await Sleep(ms) resumes the coroutine once ms milliseconds have passed on the clock, from the
    // event loop (or from Poll), never from inside the call that started the wait.
    SleepAwaiter Sleep(std::uint32_t milliseconds) { return SleepAwaiter(*this, milliseconds); }

    // Resumes every wait whose time has come, in the order they end.
    void Poll();
    // Milliseconds until the nearest wait ends; nothing when none is registered.
    std::optional<std::uint32_t> MillisecondsToNextWake() const;
    std::size_t Count() const { return fWaiting.size(); }

private:
    struct Waiting
    {
        std::uint64_t Id;
        std::uint32_t StartTick;
        std::uint32_t Milliseconds;
        std::coroutine_handle<> Handle;
    };

    std::uint64_t Add(std::uint32_t milliseconds, std::coroutine_handle<> handle);
    void Remove(std::uint64_t id);
    std::uint32_t Remaining(const Waiting& waiting) const;
    void ScheduleWake();

    const platform::Clock& fClock;
    std::vector<Waiting> fWaiting;
    std::uint64_t fNextId = 1;
    QTimer fWake;
};
