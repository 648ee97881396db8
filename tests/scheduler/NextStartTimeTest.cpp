/*
 * Checks when a series of scheduled starts is next due, in local time and across clock changes.
 * Tables ask NextStartTime for one answer each; other tests feed an answer back as the last run
 * and ask again, either directly or in the five-second steps of a timer. The last tests draw
 * random series and hold the answers against a separate statement of the pattern. Series and
 * expectations are wall-clock times, turned into moments by LocalInstant, so a LocalTimeZone must
 * be in force before a moment is computed.
 */
#include "scheduler/NextStartTime.h"

#include "CaseName.h"
#include "LocalTimeZone.h"
#include "scheduler/Serie.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <random>

namespace {

// Months count from 1 here, while YearlyMonth of a series counts from 0.
TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return TDateTime::fromDateAndTime(QDate(y, m, d), QTime(h, mi, s));
}

// Goes from a moment to the wall clock of the zone in force. In the hour that autumn repeats, two
// moments give the same result, so going back through LocalInstant need not return the moment it
// started from.
TDateTime WallClock(std::int64_t utcMs)
{
    return TDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime));
}

// Without the Serie flag the start is a single run, as in the one-time cases below. The pattern is
// applied before this returns, so it may refer to things that live only during the call.
TSerie Repeating(TDateTime start, const std::function<void(TSerie&)>& pattern)
{
    TSerie s(start);
    s.Serie = true;
    pattern(s);
    return s;
}

TSerie Daily(TDateTime start, int days)
{
    return Repeating(start, [days](TSerie& s) {
        s.Daily = true;
        s.DailyDays = days;
    });
}

// A day from 29 to 31 falls on the last day of a month that is too short for it; 0 and 32 make a
// series that has no further runs.
TSerie MonthlyByDay(TDateTime start, int months, int day)
{
    return Repeating(start, [=](TSerie& s) {
        s.Monthly = true;
        s.MonthlyMonth = months;
        s.MonthlyDay1 = day;
    });
}

// The position runs from 0 for the first to 3 for the fourth, and 4 is the last. The kind of day
// is 0 for a workday, 1 for a weekend day, and 2 to 8 for Monday to Sunday: (4, 6) is the last
// Friday, (1, 0) the second workday.
TSerie MonthlyByWeekday(TDateTime start, int months, int when, int dayKind)
{
    return Repeating(start, [=](TSerie& s) {
        s.Monthly = true;
        s.MonthlyMonth = months;
        s.MonthlyWhen = when;
        s.MonthlyDay2 = dayKind;
    });
}

// The month counts from 0, so 1 is February. The start may lie in another month: it is still the
// first run, and the pattern takes over after it.
TSerie YearlyByDate(TDateTime start, int month, int day)
{
    return Repeating(start, [=](TSerie& s) {
        s.Yearly = true;
        s.YearlyMonth = month;
        s.YearlyEvery = day;
    });
}

// Days run from 1 for Monday to 7 for Sunday. The lambda copies only the list's view of the
// caller's array, which is enough because Repeating calls it at once; it must not be stored for
// later.
TSerie WeeklyOn(TDateTime start, int weeks, std::initializer_list<int> days)
{
    return Repeating(start, [=](TSerie& s) {
        s.Weekly = true;
        s.WeeklyWeeks = weeks;
        for (int day : days) {
            s.setWeekdayFlag(day, true);
        }
    });
}

// Takes the series by value, so the change touches only the copy that is returned.
template <typename Change> TSerie With(TSerie s, Change change)
{
    change(s);
    return s;
}

// The defaults describe a series that has not run yet. Rows that test what happens after a run set
// both the count and the time of the last run.
struct NextCase
{
    const char* name;
    TSerie serie;
    TDateTime now;
    TDateTime expected;
    int runCount = 0;
    TDateTime lastRun = TDateTime::never();
};

class NextStart : public testing::TestWithParam<NextCase>
{
protected:
    // Set before the test body and put back after it. The rows are built outside this zone, which
    // is why they hold wall-clock times and the body turns "now" into a moment.
    LocalTimeZone fZone{"Europe/Berlin"};
};

TEST_P(NextStart, IsTheFirstDueOccurrence)
{
    const NextCase& c = GetParam();
    const TDateTime next = NextStartTime(c.serie, c.runCount, c.lastRun, LocalInstant(c.now));
    EXPECT_EQ(next, c.expected) << next.date().toString(Qt::ISODate).toStdString() << ' '
                                << next.time().toString().toStdString();
}

const TDateTime kNever = TDateTime::never();

// An occurrence stays due for about ten seconds: at 20:00:09 it is still the answer, at 20:00:11
// it has passed. If it has already run inside that window the answer is kNever, not tomorrow;
// tomorrow comes up only after the window. Weeks count from the Monday of the start's week:
// starting on Wednesday 6 May with every second week, the week of 11 May is left out and Monday 18
// May is next. An end date means its midnight, so a run at 20:00 on that day is too late.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextStart,
    testing::Values(
        NextCase{"OneTimeStillAhead", TSerie(At(2026, 5, 1, 20)), At(2026, 5, 1, 19), At(2026, 5, 1, 20)},
        NextCase{"OneTimeWithinTenSeconds", TSerie(At(2026, 5, 1, 20)), At(2026, 5, 1, 20, 0, 9),
                 At(2026, 5, 1, 20)},
        NextCase{"OneTimeLongPassed", TSerie(At(2026, 5, 1, 20)), At(2026, 5, 1, 20, 0, 11), kNever},
        NextCase{"AheadStartRunsEvenOffPattern", WeeklyOn(At(2026, 5, 6, 20), 1, {1}), At(2026, 5, 1),
                 At(2026, 5, 6, 20)},
        NextCase{"DailyTodayBeforeRunning", Daily(At(2026, 5, 1, 20), 1), At(2026, 5, 2, 20, 0, 5),
                 At(2026, 5, 2, 20)},
        NextCase{"DailyRightAfterRunning", Daily(At(2026, 5, 1, 20), 1), At(2026, 5, 2, 20, 0, 9), kNever, 1,
                 At(2026, 5, 2, 20, 0, 5)},
        NextCase{"DailyRunAtTheVeryOccurrence", Daily(At(2026, 5, 1, 20), 1), At(2026, 5, 2, 20, 0, 5),
                 kNever, 1, At(2026, 5, 2, 20)},
        NextCase{"DailyAfterTheWindow", Daily(At(2026, 5, 1, 20), 1), At(2026, 5, 2, 20, 0, 11),
                 At(2026, 5, 3, 20), 1, At(2026, 5, 2, 20, 0, 5)},
        NextCase{"DailyEveryThreeDaysFromTheStart", Daily(At(2026, 5, 1, 20), 3), At(2026, 5, 5),
                 At(2026, 5, 7, 20)},
        NextCase{"DailyZeroDaysNever", Daily(At(2026, 5, 1, 20), 0), At(2026, 5, 5), kNever},
        NextCase{"EndDateLastRunTheDayBefore",
                 With(Daily(At(2026, 12, 1, 20), 1), [](TSerie& s) { s.EndOn = At(2026, 12, 31); }),
                 At(2026, 12, 30, 21), kNever},
        NextCase{"EndDateAtMidnightRunsThatDay",
                 With(Daily(At(2026, 12, 1), 1), [](TSerie& s) { s.EndOn = At(2026, 12, 31); }),
                 At(2026, 12, 30, 21), At(2026, 12, 31)},
        NextCase{"CountReached", With(Daily(At(2026, 5, 1, 20), 1), [](TSerie& s) { s.EndAfterXCount = 3; }),
                 At(2026, 5, 5), kNever, 3},
        NextCase{"CountNotYetReached",
                 With(Daily(At(2026, 5, 1, 20), 1), [](TSerie& s) { s.EndAfterXCount = 3; }), At(2026, 5, 5),
                 At(2026, 5, 5, 20), 2},
        NextCase{"WeeksCountFromTheStartWeek", WeeklyOn(At(2026, 5, 6, 20), 2, {1, 5}), At(2026, 5, 9),
                 At(2026, 5, 18, 20)},
        NextCase{"WeeklyLaterDayThisWeek", WeeklyOn(At(2026, 5, 4, 20), 1, {1, 5}), At(2026, 5, 5),
                 At(2026, 5, 8, 20)},
        NextCase{"WeeklyWithoutDaysNever", WeeklyOn(At(2026, 5, 4, 20), 1, {}), At(2026, 5, 5), kNever},
        NextCase{"DayThirtyOneInFebruaryIsItsLastDay", MonthlyByDay(At(2028, 1, 31, 20), 1, 31),
                 At(2028, 2, 2), At(2028, 2, 29, 20)},
        NextCase{"DayThirtyOneReturnsAfterFebruary", MonthlyByDay(At(2028, 1, 31, 20), 1, 31), At(2028, 3, 1),
                 At(2028, 3, 31, 20)},
        NextCase{"DayThirtyOneInAThirtyDayMonth", MonthlyByDay(At(2028, 1, 31, 20), 1, 31), At(2028, 4, 1),
                 At(2028, 4, 30, 20)},
        NextCase{"EveryThreeMonthsFromTheStartMonth", MonthlyByDay(At(2026, 1, 15, 20), 3, 15),
                 At(2026, 2, 1), At(2026, 4, 15, 20)},
        NextCase{"DayZeroNeverRuns", MonthlyByDay(At(2026, 1, 15, 20), 1, 0), At(2026, 2, 1), kNever},
        NextCase{"DayBeyondAnyMonthNeverRuns", MonthlyByDay(At(2026, 1, 15, 20), 1, 32), At(2026, 2, 1),
                 kNever},
        NextCase{"LastFridayPassedMovesOn", MonthlyByWeekday(At(2026, 1, 2, 20), 2, 4, 6), At(2026, 1, 31),
                 At(2026, 3, 27, 20)},
        NextCase{"SecondWorkdayOfAMonthStartingSaturday", MonthlyByWeekday(At(2026, 7, 1, 9), 1, 1, 0),
                 At(2026, 8, 1), At(2026, 8, 4, 9)},
        NextCase{"FirstDayOfTheWeekend", MonthlyByWeekday(At(2026, 7, 1, 9), 1, 0, 1), At(2026, 7, 2),
                 At(2026, 7, 4, 9)},
        NextCase{"FourthThursday", MonthlyByWeekday(At(2026, 7, 1, 9), 1, 3, 5), At(2026, 7, 2),
                 At(2026, 7, 23, 9)},
        NextCase{"MonthlyPositionUnsetNever", MonthlyByWeekday(At(2026, 7, 1, 9), 1, -2, 5), At(2026, 7, 2),
                 kNever},
        NextCase{"TwentyNinthOfFebruaryInCommonYears", YearlyByDate(At(2028, 2, 29, 20), 1, 29),
                 At(2028, 3, 1), At(2029, 2, 28, 20)},
        NextCase{"TwentyNinthOfFebruaryReturnsInLeapYears", YearlyByDate(At(2028, 2, 29, 20), 1, 29),
                 At(2031, 3, 1), At(2032, 2, 29, 20)},
        NextCase{"ThirtiethOfFebruaryIsItsLastDay", YearlyByDate(At(2026, 1, 30, 20), 1, 30), At(2026, 2, 1),
                 At(2026, 2, 28, 20)},
        NextCase{"YearlyDayBeyondAnyMonthNeverRuns", YearlyByDate(At(2026, 1, 30, 20), 1, 32), At(2026, 2, 1),
                 kNever},
        NextCase{"YearlyMonthUnsetNever", YearlyByDate(At(2026, 1, 30, 20), -2, 3), At(2026, 2, 1), kNever},
        NextCase{"YearlySecondSundayOfMay",
                 With(YearlyByDate(At(2026, 1, 1, 10), 4, -1),
                      [](TSerie& s) {
                          // Position 1 and kind 8 are the second Sunday; the day of -1 passed
                          // above leaves the choice to them. The 2026 one, 10 May, is past on 11
                          // May, so 9 May 2027 follows.
                          s.YearlyWhen = 1;
                          s.YearlyDay = 8;
                      }),
                 At(2026, 5, 11), At(2027, 5, 9, 10)},
        NextCase{"NoPatternNever", Repeating(At(2026, 1, 1, 10), [](TSerie&) {}), At(2026, 2, 1), kNever}),
    CaseName<NextCase>);

TEST(NextStartSpeed, SeriesThatCanNeverRunAnswerAtOnce)
{
    LocalTimeZone zone("Europe/Berlin");
    // Each of these has no further run, or one too far off to matter: day 0, position 7 with kind
    // 9, or steps of 2147483647 days or weeks. Most start in 1900, so a search that tried day
    // after day without a bound would show in the time taken.
    const TSerie never[] = {MonthlyByDay(At(1900, 1, 1, 10), 1, 0), YearlyByDate(At(1900, 1, 30, 10), 1, 0),
                            MonthlyByWeekday(At(1900, 1, 1, 10), 1, 7, 9), Daily(At(2026, 1, 1), 2147483647),
                            WeeklyOn(At(1900, 1, 1), 2147483647, {1})};
    QElapsedTimer timer;
    timer.start();
    for (const TSerie& serie : never) {
        EXPECT_TRUE(NextStartTime(serie, 0, kNever, LocalInstant(At(2026, 6, 1))).isNever())
            << serie.RuleString().toStdString();
    }
    // The same long way from 1900, but with an answer: February 2026 is over in June, and day 30
    // becomes 28 February 2027. The time limit below covers this call too.
    EXPECT_EQ(
        NextStartTime(YearlyByDate(At(1900, 1, 30, 10), 1, 30), 0, kNever, LocalInstant(At(2026, 6, 1))),
        At(2027, 2, 28, 10));
    EXPECT_LT(timer.elapsed(), 1000);
}

// Runs each occurrence of a series a second after it comes, and returns the first count of them.
std::vector<TDateTime> SuccessiveRuns(const TSerie& serie, int count)
{
    std::vector<TDateTime> runs;
    // One minute before the start, so that the start itself is the first run.
    std::int64_t now = LocalInstant(serie.StartTime) - 60000;
    TDateTime lastRun = TDateTime::never();
    while (static_cast<int>(runs.size()) < count) {
        const TDateTime next = NextStartTime(serie, static_cast<int>(runs.size()), lastRun, now);
        if (next.isNever()) {
            break;
        }
        runs.push_back(next);
        now = LocalInstant(next) + 1000;
        lastRun = WallClock(now);
        // Together with the second above, "now" is twelve seconds past the occurrence. Inside the
        // ten-second window the answer would be kNever for a run already made, and the loop would
        // stop too early.
        now += 11000;
    }
    return runs;
}

struct MissingDayCase
{
    const char* name;
    QString stored;
    std::vector<TDateTime> runs;
};

class YearlyOnADayTheMonthLacks : public testing::TestWithParam<MissingDayCase>
{
protected:
    LocalTimeZone fZone{"Europe/Berlin"};
};

// The day of a yearly series comes from its start; in a year whose month lacks that day the run is
// on the month's last day (29 February in leap years, 28 in the others).
TEST_P(YearlyOnADayTheMonthLacks, RunsOnTheMonthsLastDay)
{
    const MissingDayCase& c = GetParam();
    TSerie serie;
    QString error;
    ASSERT_TRUE(serie.SetDelimitedText(c.stored, &error)) << error.toStdString();
    // One more asked for than expected: each case ends by its count or its end date.
    EXPECT_EQ(SuccessiveRuns(serie, static_cast<int>(c.runs.size()) + 1), c.runs);
}

// The month in the stored text counts from 1, so "YM1 2" is February. The count after # includes
// the run at the start: #4 gives 31 January and three Februaries. In the last row the end date is
// 27 February 2029, one day before that year's run, so the list stops in 2028.
INSTANTIATE_TEST_SUITE_P(
    Cases, YearlyOnADayTheMonthLacks,
    testing::Values(MissingDayCase{"ThirtyFirstOfJanuaryEveryFebruary",
                                   QStringLiteral("\"2027-01-31 20:00:00\";\"YM1 2 #4\""),
                                   {At(2027, 1, 31, 20), At(2027, 2, 28, 20), At(2028, 2, 29, 20),
                                    At(2029, 2, 28, 20)}},
                    MissingDayCase{"ThirtiethOfMarchEveryFebruary",
                                   QStringLiteral("\"2027-03-30 20:00:00\";\"YM1 2 #6\""),
                                   {At(2027, 3, 30, 20), At(2028, 2, 29, 20), At(2029, 2, 28, 20),
                                    At(2030, 2, 28, 20), At(2031, 2, 28, 20), At(2032, 2, 29, 20)}},
                    MissingDayCase{"ThirtyFirstOfJanuaryEverySeptember",
                                   QStringLiteral("\"2027-01-31 20:00:00\";\"YM1 9 #3\""),
                                   {At(2027, 1, 31, 20), At(2027, 9, 30, 20), At(2028, 9, 30, 20)}},
                    MissingDayCase{"EndDateStillHolds",
                                   QStringLiteral("\"2027-01-31 20:00:00\";\"YM1 2 20290227T000000Z\""),
                                   {At(2027, 1, 31, 20), At(2027, 2, 28, 20), At(2028, 2, 29, 20)}}),
    CaseName<MissingDayCase>);

// Drives a series the way the program's timer does: every five seconds it runs what is due.
class TimerDrivenRuns
{
public:
    // A last run and a count can be given to take up a series that has already run.
    explicit TimerDrivenRuns(TSerie serie, TDateTime lastRun = TDateTime::never(), int runCount = 0)
        : fSerie(std::move(serie)), fRunCount(runCount), fLastRun(lastRun)
    {
    }

    std::vector<TDateTime> runBetween(TDateTime from, TDateTime to)
    {
        std::vector<TDateTime> runs;
        // The steps are real time, not wall-clock time: a repeated hour is walked through twice
        // and a skipped one not at all. The end itself is not included.
        for (std::int64_t now = LocalInstant(from); now < LocalInstant(to); now += 5000) {
            const TDateTime next = NextStartTime(fSerie, fRunCount, fLastRun, now);
            const std::int64_t at = next.isNever() ? 0 : LocalInstant(next);
            // Due means reached, but by less than kDueMargin. An answer that still lies ahead is
            // left for a later step.
            if (!next.isNever() && at > now - kDueMargin && at <= now) {
                runs.push_back(next);
                fMoments.push_back(now);
                // The next step, five seconds on, can still lie inside the margin of the same
                // occurrence; the last run recorded here is what keeps it from running twice.
                fLastRun = WallClock(now);
                ++fRunCount;
            }
        }
        return runs;
    }

    // The moments (milliseconds since 1970 UTC) of the runs so far.
    const std::vector<std::int64_t>& moments() const { return fMoments; }

private:
    TSerie fSerie;
    int fRunCount;
    TDateTime fLastRun;
    std::vector<std::int64_t> fMoments;
};

TEST(ClockChanges, DailyRunAtHalfPastTwoNeitherSkippedNorDoubled)
{
    LocalTimeZone zone("Europe/Berlin");
    // On 29 March 2026 the clock jumps from 02:00 to 03:00. The run is still listed as 02:30 but
    // comes at the moment of the jump.
    TimerDrivenRuns spring(Daily(At(2026, 3, 1, 2, 30), 1));
    EXPECT_EQ(
        spring.runBetween(At(2026, 3, 28), At(2026, 3, 31)),
        (std::vector<TDateTime>{At(2026, 3, 28, 2, 30), At(2026, 3, 29, 2, 30), At(2026, 3, 30, 2, 30)}));
    // On 25 October 2026 02:30 comes twice, an hour apart, so the second pass is long outside the
    // margin of the first and must not count as a new occurrence.
    TimerDrivenRuns autumn(Daily(At(2026, 10, 1, 2, 30), 1));
    EXPECT_EQ(
        autumn.runBetween(At(2026, 10, 24), At(2026, 10, 27)),
        (std::vector<TDateTime>{At(2026, 10, 24, 2, 30), At(2026, 10, 25, 2, 30), At(2026, 10, 26, 2, 30)}));
}

// Built in UTC, so these expectations depend neither on the zone in force nor on LocalInstant,
// which they are used to check.
std::int64_t UtcMoment(int y, int m, int d, int h, int mi)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
}

// Turns a local wall-clock time into a moment the way any other part of the program may do it, so
// that whatever the C library remembers of its last conversion is a summer or a winter one.
void ConvertElsewhere(TDateTime wallClock)
{
    (void)QDateTime(wallClock.date(), wallClock.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

struct AutumnCase
{
    const char* name;
    TSerie serie;
    TDateTime lastRun;
};

class RepeatedAutumnHour : public testing::TestWithParam<AutumnCase>
{
protected:
    LocalTimeZone fZone{"Europe/Berlin"};
};

// On 29 October 2028 the clocks go back from 03:00 to 02:00: 02:30 comes twice. The run is at the
// first 02:30 (summer time), once, whatever the last run and the conversions before.
TEST_P(RepeatedAutumnHour, RunsOnceAtTheFirstPass)
{
    const AutumnCase& c = GetParam();
    const TDateTime summer = At(2028, 7, 1, 12);
    const TDateTime winter = At(2028, 1, 15, 12);
    // Both orders are tried, so that the last conversion before the run is once a winter one and
    // once a summer one.
    for (const auto& [first, second] : {std::pair{summer, winter}, std::pair{winter, summer}}) {
        ConvertElsewhere(first);
        ConvertElsewhere(second);
        TimerDrivenRuns runs(c.serie, c.lastRun, 1);
        EXPECT_EQ(runs.runBetween(At(2028, 10, 29), At(2028, 10, 29, 5)),
                  std::vector<TDateTime>{At(2028, 10, 29, 2, 30)})
            << "last conversion " << second.date().toString(Qt::ISODate).toStdString();
        // The first 02:30 is summer time, two hours ahead of UTC, hence 00:30; the second pass
        // would be 01:30. The steps begin at local midnight and are five seconds long, so one
        // falls exactly on the occurrence.
        EXPECT_EQ(runs.moments(), std::vector<std::int64_t>{UtcMoment(2028, 10, 29, 0, 30)});
    }
}

// Each kind of pattern comes with a last run in summer time and one in winter time, since the
// offset of the last run must not leak into the next start. The yearly rows depend on the year: on
// 29 October the clocks had already gone back in 2026, but not yet in 2027.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedAutumnHour,
    testing::Values(
        AutumnCase{"DailyLastRunInSummer", Daily(At(2028, 1, 1, 2, 30), 1), At(2028, 10, 28, 2, 30, 5)},
        AutumnCase{"DailyLastRunInWinter", Daily(At(2028, 1, 1, 2, 30), 1), At(2028, 3, 20, 2, 30, 5)},
        AutumnCase{"WeeklyLastRunInSummer", WeeklyOn(At(2028, 1, 2, 2, 30), 1, {7}),
                   At(2028, 10, 22, 2, 30, 5)},
        AutumnCase{"WeeklyLastRunInWinter", WeeklyOn(At(2028, 1, 2, 2, 30), 1, {7}),
                   At(2028, 3, 19, 2, 30, 5)},
        AutumnCase{"LastSundayLastRunInSummer", MonthlyByWeekday(At(2028, 1, 30, 2, 30), 1, 4, 8),
                   At(2028, 9, 24, 2, 30, 5)},
        AutumnCase{"LastSundayLastRunInWinter", MonthlyByWeekday(At(2028, 1, 30, 2, 30), 1, 4, 8),
                   At(2028, 2, 27, 2, 30, 5)},
        AutumnCase{"YearlyLastRunInSummer", YearlyByDate(At(2020, 10, 29, 2, 30), 9, 29),
                   At(2027, 10, 29, 2, 30, 5)},
        AutumnCase{"YearlyLastRunInWinter", YearlyByDate(At(2020, 10, 29, 2, 30), 9, 29),
                   At(2026, 10, 29, 2, 30, 5)}),
    CaseName<AutumnCase>);

TEST(ClockChanges, RepeatedWallClockTimeIsItsFirstPassWhateverCameBefore)
{
    LocalTimeZone zone("Europe/Berlin");
    ConvertElsewhere(At(2028, 12, 1, 12));
    // 02:30 in summer time is 00:30 UTC. The conversion just before was a winter one, which must
    // not pull the answer to the second pass at 01:30.
    EXPECT_EQ(LocalInstant(At(2028, 10, 29, 2, 30)), UtcMoment(2028, 10, 29, 0, 30));
    ConvertElsewhere(At(2028, 6, 1, 12));
    EXPECT_EQ(LocalInstant(At(2028, 10, 29, 2, 59, 59)), UtcMoment(2028, 10, 29, 0, 59) + 59000);
    // From here on winter time holds, one hour ahead of UTC. Between 01:59 and 03:00 on this wall
    // clock 2 hours and 1 minute pass, from 23:59 to 02:00 UTC.
    EXPECT_EQ(LocalInstant(At(2028, 10, 29, 3)), UtcMoment(2028, 10, 29, 2, 0)) << "after the change";
    EXPECT_EQ(LocalInstant(At(2028, 10, 29, 1, 59)), UtcMoment(2028, 10, 28, 23, 59)) << "before it";
    // The clocks jump at 01:00 UTC, from 02:00 straight to 03:00, so each skipped time maps to
    // that one moment.
    EXPECT_EQ(LocalInstant(At(2027, 3, 28, 2, 30)), UtcMoment(2027, 3, 28, 1, 0))
        << "a time the spring change skips is the moment the clock jumps past it";
}

TEST(ClockChanges, FirstPassInOtherZones)
{
    {
        LocalTimeZone zone("Australia/Sydney"); // summer time ends in April
        ConvertElsewhere(At(2028, 7, 1, 12));
        // Summer time is eleven hours ahead of UTC here, so the first 02:30 is 15:30 UTC on the
        // day before. July, converted just above, is winter in this zone.
        EXPECT_EQ(LocalInstant(At(2028, 4, 2, 2, 30)), UtcMoment(2028, 4, 1, 15, 30));
    }
    {
        LocalTimeZone zone("Australia/Lord_Howe"); // a change of half an hour
        ConvertElsewhere(At(2028, 7, 1, 12));
        // At 02:00 the clock goes back to 01:30, so 01:45 comes twice. The first pass is eleven
        // hours ahead of UTC: 14:45 on the day before.
        EXPECT_EQ(LocalInstant(At(2028, 4, 2, 1, 45)), UtcMoment(2028, 4, 1, 14, 45));
        // At 02:00 the clock jumps to 02:30. The jump is at 15:30 UTC, as winter time is ten and a
        // half hours ahead, and 02:15 maps to it. A correction by a whole hour would miss both
        // values.
        EXPECT_EQ(LocalInstant(At(2028, 10, 1, 2, 15)), UtcMoment(2028, 9, 30, 15, 30)) << "skipped";
    }
}

// Random series of every kind, kept to the forms the scheduler window makes.
TSerie RandomSerie(std::mt19937& random)
{
    // Both ends are included. Each call moves the generator on, so one more or one fewer changes
    // the series drawn after it from the same seed.
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const QDate day = QDate(2015, 1, 1).addDays(pick(0, 3000));
    TSerie s(TDateTime::fromDateAndTime(day, QTime(pick(0, 23), pick(0, 59), pick(0, 1) * 30)));
    s.Serie = true;
    switch (pick(0, 5)) {
    case 0:
        s.Daily = true;
        // At least 1, because FitsThePattern divides by this number; the same goes for the weeks
        // and months below.
        s.DailyDays = pick(1, 10);
        break;
    case 1:
        s.Weekly = true;
        s.WeeklyWeeks = pick(1, 4);
        for (int d = 1; d <= 7; ++d) {
            s.setWeekdayFlag(d, pick(0, 2) == 0);
        }
        // The loop may have left all seven flags off, and a weekly series without days has no
        // runs. This turns one on, or leaves it on if it was.
        s.setWeekdayFlag(pick(1, 7), true);
        break;
    case 2:
        s.Monthly = true;
        s.MonthlyMonth = pick(1, 11);
        s.MonthlyDay1 = pick(1, 31);
        break;
    case 3:
        s.Monthly = true;
        s.MonthlyMonth = pick(1, 11);
        s.MonthlyWhen = pick(0, 4);
        s.MonthlyDay2 = pick(0, 8);
        break;
    case 4:
        s.Yearly = true;
        s.YearlyMonth = pick(0, 11);
        s.YearlyEvery = day.day(); // the rule text keeps only the month
        break;
    default:
        s.Yearly = true;
        s.YearlyMonth = day.month() - 1; // the rule text keeps no month
        s.YearlyWhen = pick(0, 4);
        s.YearlyDay = pick(0, 8);
        break;
    }
    // About a third of the series end by a count, a third by a date and a third not at all. The
    // end date is at midnight, and a count of 0 is possible too.
    if (pick(0, 2) == 0) {
        s.EndAfterXCount = pick(0, 40);
    } else if (pick(0, 1) == 0) {
        s.EndOn = TDateTime::fromDateAndTime(day.addDays(pick(0, 4000)), QTime(0, 0));
    }
    return s;
}

bool MarkedBy(int dayKind, int weekday)
{
    // With weekdays from 1 for Monday, kind 5 matches weekday 4, a Thursday. Kinds 0 and 1 cannot
    // meet the last comparison, whose smallest value is 2.
    return (dayKind == 0 && weekday <= 5) || (dayKind == 1 && weekday >= 6) || dayKind == weekday + 1;
}

// The pattern's own definition of an occurrence, written without the search.
bool FitsThePattern(const TSerie& s, QDate d)
{
    const QDate start = s.StartTime.date();
    // Counts calendar months and ignores the days: from 15 January to 1 April is 3.
    const int months = (d.year() - start.year()) * 12 + d.month() - start.month();
    if (s.Daily) {
        return start.daysTo(d) % s.DailyDays == 0;
    }
    if (s.Weekly) {
        // A start on a Wednesday, day 3, goes back two days to its Monday. From Monday 4 May to 18
        // May are 14 days, 2 weeks, which fits a series of every second week.
        const QDate monday = start.addDays(1 - start.dayOfWeek());
        return s.weekdayFlag(d.dayOfWeek()) && (monday.daysTo(d) / 7) % s.WeeklyWeeks == 0;
    }
    const int when = s.Monthly ? s.MonthlyWhen : s.YearlyWhen;
    const int kind = s.Monthly ? s.MonthlyDay2 : s.YearlyDay;
    // A monthly series counts its months from the start; a yearly one compares the month alone,
    // with 1 added because it is stored from 0.
    const bool rightMonth = s.Monthly ? months % s.MonthlyMonth == 0 : d.month() == s.YearlyMonth + 1;
    const int day = s.Monthly ? s.MonthlyDay1 : s.YearlyEvery;
    // A day number above 0 decides alone. The patterns by position rely on it being 0 or less when
    // it is not set.
    if (day > 0) {
        return rightMonth && d.day() == std::min(day, d.daysInMonth());
    }
    const bool single = kind >= 2;
    // The date is the last of its weekday if seven days later is another month. Otherwise (day -
    // 1) / 7 gives the position: for the 23rd, 22 / 7 = 3, the fourth. For workdays and weekend
    // days the position is not checked, so any such day in the right month passes.
    const bool position =
        !single || (when >= 4 ? d.addDays(7).month() != d.month() : (d.day() - 1) / 7 == when);
    return rightMonth && MarkedBy(kind, d.dayOfWeek()) && position;
}

TEST(GeneratedSeries, PrintThenReadGivesTheSameSeries)
{
    // The fixed seed gives the same 2000 series in each run, so a failure can be repeated; the
    // message shows the text that was read differently.
    std::mt19937 random(20260315);
    for (int i = 0; i < 2000; ++i) {
        const TSerie serie = RandomSerie(random);
        TSerie read;
        QString error;
        ASSERT_TRUE(read.SetDelimitedText(serie.DelimitedText(), &error)) << error.toStdString();
        ASSERT_EQ(read, serie) << serie.DelimitedText().toStdString() << " read as "
                               << read.DelimitedText().toStdString();
    }
}

TEST(GeneratedSeries, RunningEachOccurrenceGivesLaterOnesOfThePattern)
{
    LocalTimeZone zone("Europe/Berlin");
    std::mt19937 random(4711);
    for (int i = 0; i < 300; ++i) {
        const TSerie serie = RandomSerie(random);
        // A day after the start, so the start is not among the answers: it runs even when it is
        // off the pattern, and FitsThePattern would then reject it.
        std::int64_t now = LocalInstant(serie.StartTime) + 86400000;
        TDateTime lastRun = TDateTime::never();
        TDateTime previous = serie.StartTime;
        int runs = 0;
        for (; runs < 25; ++runs) {
            const TDateTime next = NextStartTime(serie, runs, lastRun, now);
            if (next.isNever()) {
                break;
            }
            const std::string context = serie.DelimitedText().toStdString() + " at " +
                                        next.date().toString(Qt::ISODate).toStdString();
            // The first comparison is with the start itself, so the first answer must already be
            // later than it.
            ASSERT_GT(next, previous) << context;
            // The time of day stays that of the start even when a clock change skips or repeats
            // it.
            ASSERT_EQ(next.time(), serie.StartTime.time()) << context;
            ASSERT_TRUE(FitsThePattern(serie, next.date())) << context;
            ASSERT_TRUE(serie.EndOn.isNever() || next <= serie.EndOn) << context;
            previous = next;
            // As in SuccessiveRuns, the run is recorded one second after the occurrence and the
            // next question is asked twelve seconds after it, outside the window in which a
            // finished run answers kNever.
            now = LocalInstant(next) + 1000;
            lastRun = WallClock(now);
            now += 11000;
        }
        // A negative count means there is no limit. The series may end earlier, by its end date or
        // after the 25 rounds, so only too many runs are an error.
        if (serie.EndAfterXCount >= 0) {
            EXPECT_LE(runs, serie.EndAfterXCount) << serie.DelimitedText().toStdString();
        }
    }
}

} // namespace
