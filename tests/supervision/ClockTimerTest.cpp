// A timer decided by the clock seam: tests move the virtual clock instead of waiting.

#include "supervision/ClockTimer.h"

#include "platform/VirtualClock.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ClockTimerTest, FiresOncePerWholeIntervalWhileEnabled)
{
    platform::VirtualClock clock;
    int fired = 0;
    TClockTimer timer(clock, 1000, [&fired] { ++fired; });
    // Neither this poll nor the five seconds that follow may count, since the timer has not been
    // started; Start begins a fresh interval.
    timer.Poll();
    clock.advance(5000);
    timer.Poll();
    EXPECT_EQ(fired, 0);

    timer.Start();
    clock.advance(999);
    timer.Poll();
    EXPECT_EQ(fired, 0);
    clock.advance(1);
    timer.Poll();
    // A second poll at the same moment must not fire again.
    timer.Poll();
    EXPECT_EQ(fired, 1);
    clock.advance(1000);
    timer.Poll();
    EXPECT_EQ(fired, 2);

    timer.Stop();
    clock.advance(1000);
    timer.Poll();
    EXPECT_EQ(fired, 2);
}

TEST(ClockTimerTest, CountsAcrossTheWrapOfTheTickCount)
{
    // Starts 100 ticks below the largest value, so after 500 ms the count has wrapped to 399. The
    // unsigned difference to the start is still 500, and 1000 after the next step.
    platform::VirtualClock clock(0, std::numeric_limits<std::uint32_t>::max() - 100);
    int fired = 0;
    TClockTimer timer(clock, 1000, [&fired] { ++fired; });
    timer.Start();
    clock.advance(500);
    timer.Poll();
    EXPECT_EQ(fired, 0);
    clock.advance(500);
    timer.Poll();
    EXPECT_EQ(fired, 1);
}

} // namespace
