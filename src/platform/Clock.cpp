/*
 * Implements the clock on std::chrono: wall time for dates, the steady clock for ticks, which
 * setting the system time doesn't shift.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace platform {

std::int64_t SystemClock::utcMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::uint32_t SystemClock::tickCount() const
{
    using namespace std::chrono;
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<std::uint32_t>(elapsed);
}

void SystemClock::sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
