#pragma once

#include "platform/VirtualClock.h"
#include "supervision/ClockWaits.h"

#include <algorithm>
#include <functional>
#include <vector>

// Time for tests: a virtual clock with the program's waits on it. RunFor moves the clock from one end of a
// wait to the next and resumes what is due, polling the given timers after every step as the event loop
// would, so minutes of waiting take no real time.
class TVirtualTime
{
public:
    platform::VirtualClock Clock;
    TClockWaits Waits{Clock};

    void AlsoPoll(std::function<void()> poll) { fPolls.push_back(std::move(poll)); }

    // Moves on by milliseconds in steps no longer than stepMs.
    void RunFor(std::uint32_t milliseconds, std::uint32_t stepMs = 10)
    {
        std::uint32_t left = milliseconds;
        do {
            const std::uint32_t step =
                std::min({left, stepMs, Waits.MillisecondsToNextWake().value_or(left)});
            Clock.advance(step);
            left -= step;
            Waits.Poll();
            for (const auto& poll : fPolls) {
                poll();
            }
        } while (left > 0);
    }

private:
    std::vector<std::function<void()>> fPolls;
};
