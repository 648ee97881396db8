/*
 * Tests the small value types of the core: string arrays, the competition variables and the
 * day-count date-time. Copies must be independent and equal to their source, and a competition
 * value takes effect only together with its flag. The date-time tests check the conversion in both
 * directions and feed the current time from a virtual clock, so that results do not depend on when
 * they run.
 */
#include "core/CompetitionVariables.h"
#include "core/DateTime.h"
#include "core/StringArray.h"
#include "core/TimeFunctions.h"
#include "core/TraceScope.h"
#include "platform/VirtualClock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(StringArray, ACopyIsIndependentOfItsSource)
{
    TStringArray source{u"a"_s, u"b"_s};
    TStringArray copy;
    AssignStringArray(copy, source);
    // Changes an element and then the length, so sharing of either kind would show in the source.
    copy[0] = u"changed"_s;
    copy << u"c"_s;
    EXPECT_EQ(source, (TStringArray{u"a"_s, u"b"_s}));
    ClearStringArray(copy);
    EXPECT_TRUE(copy.isEmpty());
}

TEST(CompetitionVariables, InitialisedVariablesLimitNothing)
{
    TCompetitionVariables variables;
    // Set beforehand, so that the initialisation has to overwrite old values.
    variables.RunTaskOnlyOnce = {true, true};
    InitCompetitionVariables(variables);
    EXPECT_FALSE(variables.UseIt);
    EXPECT_FALSE(variables.limitsTaskToOneRun());
    EXPECT_FALSE(variables.overridesPassword());
    // Initialising gives -1 here, while clearing gives 0 in the test further down; the two are not
    // interchangeable.
    EXPECT_EQ(variables.UseOtherServers, (TIntegerItem{-1, false}));
    EXPECT_EQ(variables.RunOtherServerWithUser, (TIntegerItem{-1, false}));
}

TEST(CompetitionVariables, OnlyAFlaggedValueLimitsTheTask)
{
    TCompetitionVariables variables;
    InitCompetitionVariables(variables);
    variables.RunTaskOnlyOnce = {true, false};
    EXPECT_FALSE(variables.limitsTaskToOneRun());
    variables.RunTaskOnlyOnce.UseIt = true;
    EXPECT_TRUE(variables.limitsTaskToOneRun());
}

TEST(CompetitionVariables, ClearAndAssign)
{
    TCompetitionVariables source;
    InitCompetitionVariables(source);
    source.UseIt = true;
    source.OverridePassword = {u"secret"_s, true};
    TCompetitionVariables target;
    AssignCompetitionVariables(target, source);
    EXPECT_EQ(target, source);
    EXPECT_EQ(TraceValue(target.OverridePassword.Value), u"********"_s) << "a password traces as the mask";

    ClearCompetitionVariables(target);
    EXPECT_EQ(target.UseOtherServers, (TIntegerItem{0, false}));
    EXPECT_EQ(target.RunOtherServerWithUser, (TIntegerItem{0, false}));
    EXPECT_EQ(target.OverridePassword, TSecretItem{});
    EXPECT_FALSE(target.UseIt);
}

TEST(DateTime, CountsDaysSince1899)
{
    struct Case
    {
        QDate date;
        QTime time;
        double value;
    };
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, so
    // noon adds 0.5. Before that date the fraction still runs forward: 6:00 on day -1 is written
    // -1.25, not -0.75.
    for (const Case& c : {Case{QDate(1899, 12, 30), QTime(0, 0), 0.0}, Case{QDate(1900, 1, 1), QTime(0, 0), 2.0},
                          Case{QDate(2012, 2, 4), QTime(12, 0), 40943.5},
                          Case{QDate(1899, 12, 29), QTime(6, 0), -1.25}}) {
        const TDateTime value = TDateTime::fromDateAndTime(c.date, c.time);
        EXPECT_DOUBLE_EQ(value.value(), c.value);
        EXPECT_EQ(value.date(), c.date);
        EXPECT_EQ(value.time(), c.time);
    }
    EXPECT_TRUE(TDateTime(2.0).isNever());
    EXPECT_EQ(NeverDateTime().toLocalTime(), QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime));
}

TEST(DateTime, RoundsToTheMillisecondAndCarriesIntoTheNextDay)
{
    // Only 0.2 ms short of midnight, which rounds to a full day. The date must move on with the
    // time, or the result would be a day early.
    const TDateTime almostMidnight(40943.0 + (86400000.0 - 0.2) / 86400000.0);
    EXPECT_EQ(almostMidnight.date(), QDate(2012, 2, 5));
    EXPECT_EQ(almostMidnight.time(), QTime(0, 0));
}

TEST(DateTime, TheClockReadsUtcOrLocalTime)
{
    // Holds for the whole process, so it fixes the zone for the local readings below: 10:00 UTC in
    // July is 12:00.
    qputenv("TZ", "Europe/Berlin");
    const QDateTime utc(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC);
    const platform::VirtualClock clock(utc.toMSecsSinceEpoch());
    EXPECT_EQ(GetCurrentTime(clock, true).toUtc(), utc);
    EXPECT_EQ(GetCurrentTime(clock, false).time(), QTime(12, 0)) << "summer time in Berlin";
    EXPECT_EQ(GetCurrentTime(clock, false).toLocalTime(), utc);
}
