/*
 * Pins down how hours stored as a fraction become a time of day or a count of whole minutes, and
 * how both are turned back. The tables run through StartTimeFromHours and HoursToMinutes in loops
 * that print the failing hours. Both conversions round to the nearest minute and hold values
 * outside their range to the nearest limit.
 */
#include "flightplans/TaskTimes.h"

#include <QTime>

#include <gtest/gtest.h>

TEST(TaskTimes, StoredHoursBecomeATimeOfDayToTheMinute)
{
    struct Case
    {
        double hours;
        QTime time;
    };
    const Case cases[] = {
        {13.5, QTime(13, 30)},   {10, QTime(10, 0)},
        {0, QTime(0, 0)},        {12.125, QTime(12, 8)}, // 7.5 minutes: ties go to the even 8
        {12.375, QTime(12, 22)},                         // 22.5 minutes: ties go to the even 22
        {10.999, QTime(11, 0)},                          // 59.94 minutes carry into the hour
        {23.999, QTime(23, 59)},                         // no 24:00: held to the last minute of the day
        {24, QTime(23, 59)},     {1e300, QTime(23, 59)},
        {-0.5, QTime(0, 0)},     {-1e300, QTime(0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartTimeFromHours(c.hours).time(), c.time) << c.hours;
    }
}

TEST(TaskTimes, TimeOfDayIsWrittenAsHoursWithFraction)
{
    EXPECT_DOUBLE_EQ(StartTimeToHours(StartTimeFromHours(13.5)), 13.5);
    EXPECT_DOUBLE_EQ(StartTimeToHours(StartTimeFromHours(10.0 + 5.0 / 60)), 10.0 + 5.0 / 60);
    // 1439.94 minutes would round to 1440, so the time is held at 23:59 and comes back as 23.98333
    // hours, not 23.999.
    EXPECT_DOUBLE_EQ(StartTimeToHours(StartTimeFromHours(23.999)), 23.0 + 59.0 / 60);
}

TEST(TaskTimes, StoredHoursBecomeWholeMinutes)
{
    struct Case
    {
        double hours;
        std::int32_t minutes;
    };
    // Unlike a time of day, minutes may be negative; the limits are those of the 32-bit result.
    // 0.08333333 hours are 4.9999998 minutes, so cutting off would give 4.
    const Case cases[] = {
        {0.25, 15},
        {0.08333333, 5},
        {0.16666667163372, 10},
        {0.125, 8},  // 7.5: ties go to even
        {0.0375, 2}, // 2.25
        {-0.25, -15},
        {0, 0},
        {1e300, std::numeric_limits<std::int32_t>::max()},
        {-1e300, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HoursToMinutes(c.hours), c.minutes) << c.hours;
    }
    EXPECT_DOUBLE_EQ(MinutesToHours(5), 1.0 / 12);
}
