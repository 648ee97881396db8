/*
 * Exercises the text forms of a repeating series in both directions, first the rule text alone and
 * then the stored pair of start time and rule. Small builders fill a TSerie field by field, and
 * tables pair such a series, or the fields expected of it, with a text. The first suite demands
 * that printing and reading agree, the second covers texts that do not come back as they were
 * written, and the third covers end dates that must be refused. The remaining tests take the whole
 * stored text through SetDelimitedText and DelimitedText. A yearly rule takes part of its date
 * from the start time, so a series needs its start before SetRuleString is called.
 */
#include "scheduler/Serie.h"

#include "CaseName.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The time defaults to midnight, which matters for stored texts because midnight is written as the
// date alone.
TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return TDateTime::fromDateAndTime(QDate(y, m, d), QTime(h, mi, s));
}

// Setting a count makes the rule end in "#" and that number. Zero counts as a limit too: Daily(1,
// 0) prints "D1 #0", not an open end.
TSerie Daily(int days, int count)
{
    TSerie s(At(2012, 3, 15, 20));
    s.Serie = s.Daily = true;
    s.DailyDays = days;
    s.EndAfterXCount = count;
    return s;
}

// Neither a count nor an end date is set, so the printed rule carries the empty date
// 19000101T000000Z as its end. Days count from Monday as 1, so {1, 5} gives "MO FR".
TSerie Weekly(int weeks, std::initializer_list<int> days)
{
    TSerie s(At(2012, 3, 15, 20));
    s.Serie = s.Weekly = true;
    s.WeeklyWeeks = weeks;
    for (int day : days) {
        s.setWeekdayFlag(day, true);
    }
    return s;
}

// The end is a date here and the count stays untouched, so the rule closes with endOn.
// TDateTime::never() prints as 19000101T000000Z, the same text as for a series whose end was not
// set.
TSerie MonthlyByDay(int months, int day, TDateTime endOn)
{
    TSerie s(At(2012, 3, 15, 20));
    s.Serie = s.Monthly = true;
    s.MonthlyMonth = months;
    s.MonthlyDay1 = day;
    s.EndOn = endOn;
    return s;
}

// The position is zero-based while the text is one-based: when = 4 prints "5+", which stands for
// the last one in the month. For dayKind, 0 is the five workdays, 1 the weekend, and single days
// follow from Monday as 2, so Friday is 6 and Sunday 8.
TSerie MonthlyByWeekday(int months, int when, int dayKind, int count)
{
    TSerie s(At(2012, 3, 15, 20));
    s.Serie = s.Monthly = true;
    s.MonthlyMonth = months;
    s.MonthlyWhen = when;
    s.MonthlyDay2 = dayKind;
    s.EndAfterXCount = count;
    return s;
}

// This form prints as a monthly position rule with an interval of twelve, so YearlyByWeekday(1, 8)
// gives "MP12 2+ SU" and then the open end.
TSerie YearlyByWeekday(int when, int dayKind)
{
    TSerie s(At(2012, 3, 15, 20));
    s.Serie = s.Yearly = true;
    // No fixed day of the month applies to this form. The field must hold what reading "MP12"
    // leaves in it, or the comparison after reading back fails.
    s.YearlyEvery = -1;
    s.YearlyWhen = when;
    s.YearlyDay = dayKind;
    s.YearlyMonth = 2; // the month of the start time: the rule text does not carry it
    return s;
}

// The month is zero-based, so 5 is June and prints as "YM1 6".
TSerie YearlyByDate(int month, int count)
{
    TSerie s(At(2012, 3, 15, 20));
    s.Serie = s.Yearly = true;
    s.YearlyEvery = 15; // the day of the start time: the rule text does not carry it
    s.YearlyMonth = month;
    s.EndAfterXCount = count;
    return s;
}

struct RuleCase
{
    const char* name;
    TSerie serie;
    QString rule;
};

class RuleTextBothWays : public testing::TestWithParam<RuleCase>
{
};

// Printing is checked first, then the expected text, not the printed one, is read, so a printing
// fault does not hide how reading behaves.
TEST_P(RuleTextBothWays, PrintsTheRuleAndReadsTheSameSeriesBack)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(c.serie.RuleString(), c.rule);
    // The reader must begin with the same start time. "YM1 6 #3" names neither the day nor the
    // hour, and "MP12 2+ SU" does not name the month, so another start would give another series.
    TSerie read(c.serie.StartTime);
    QString error;
    // A refused text ends the case here, because comparing a series that was not read would only
    // add noise.
    ASSERT_TRUE(read.SetRuleString(c.rule, &error)) << error.toStdString();
    EXPECT_EQ(read, c.serie);
}

// Each series here must survive the round trip unchanged. Texts that read into something which
// prints differently belong in the reading suite below. CaseName supplies the test names, and
// googletest accepts only unique ones made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTextBothWays,
    testing::Values(
        RuleCase{"EveryTwoDaysTenRuns", Daily(2, 10), QStringLiteral("D2 #10")},
        RuleCase{"MondayAndFridayWithoutEnd", Weekly(1, {1, 5}), QStringLiteral("W1 MO FR 19000101T000000Z")},
        RuleCase{"FifteenthUntilAnEndDate", MonthlyByDay(1, 15, At(2012, 12, 31)),
                 QStringLiteral("MD1 15 20121231T000000Z")},
        RuleCase{"DayZeroIsWrittenWithAMinus", MonthlyByDay(1, 0, TDateTime::never()),
                 QStringLiteral("MD1 0- 19000101T000000Z")},
        RuleCase{"LastWorkdayEveryThreeMonths", MonthlyByWeekday(3, 4, 0, 5),
                 QStringLiteral("MP3 5+ MO TU WE TH FR #5")},
        RuleCase{"SecondSundayEveryYear", YearlyByWeekday(1, 8),
                 QStringLiteral("MP12 2+ SU 19000101T000000Z")},
        RuleCase{"EveryYearInJune", YearlyByDate(5, 3), QStringLiteral("YM1 6 #3")},
        RuleCase{"ZeroRunsIsALimit", Daily(1, 0), QStringLiteral("D1 #0")},
        RuleCase{"WeekendEveryMonth", MonthlyByWeekday(1, 0, 1, 2), QStringLiteral("MP1 1+ SA SU #2")},
        RuleCase{"NegativeIntervalKept", Daily(-3, 1), QStringLiteral("D-3 #1")},
        RuleCase{"NotRepeatingIsEmpty", TSerie(At(2012, 3, 15, 20)), QString()}),
    CaseName<RuleCase>);

// What reading a rule text sets, for the forms whose reading is not plain printing reversed.
struct ReadCase
{
    const char* name;
    QString rule;
    std::function<void(TSerie&)> expect; // applied to a fresh series with the same start
};

class RuleTextReading : public testing::TestWithParam<ReadCase>
{
};

// The expected series begins as a fresh one with the same start, so a case lists only the fields
// that reading has to change.
TEST_P(RuleTextReading, SetsTheFields)
{
    const ReadCase& c = GetParam();
    // The third of March differs from the fifteenth used by the builders. Yearly cases therefore
    // expect day 3 and the zero-based month 2 taken from this start.
    const TDateTime start = At(2012, 3, 3, 20);
    TSerie read(start);
    QString error;
    EXPECT_TRUE(read.SetRuleString(c.rule, &error)) << error.toStdString();
    TSerie expected(start);
    c.expect(expected);
    EXPECT_EQ(read, expected) << read.RuleString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTextReading,
    testing::Values(ReadCase{"NoBlankIsNotRepeating", QStringLiteral("D1#10"), [](TSerie&) {}},
                    ReadCase{"LastFridayOfEveryMonth", QStringLiteral("MP1 5+ FR #4"),
                             [](TSerie& s) {
                                 s.Serie = s.Monthly = true;
                                 // "5+" becomes position 4 and FR becomes day kind 6.
                                 s.MonthlyMonth = 1, s.MonthlyWhen = 4, s.MonthlyDay2 = 6,
                                 s.EndAfterXCount = 4;
                             }},
                    ReadCase{"AllSevenDaysReadAsWorkday", QStringLiteral("MP1 1+ MO TU WE TH FR SA SU #2"),
                             [](TSerie& s) {
                                 s.Serie = s.Monthly = true;
                                 // Day kind 0 means the workdays, so this series would print only
                                 // MO to FR and not the seven days it was read from.
                                 s.MonthlyMonth = 1, s.MonthlyWhen = 0, s.MonthlyDay2 = 0,
                                 s.EndAfterXCount = 2;
                             }},
                    ReadCase{"TwelveMonthsBecomesYearlyInTheStartMonth", QStringLiteral("MP12 1+ MO #2"),
                             [](TSerie& s) {
                                 s.Serie = s.Yearly = true;
                                 // The text has no month, so 2 is March from the start time. MO
                                 // gives day kind 2, as in the monthly form.
                                 s.YearlyMonth = 2, s.YearlyWhen = 0, s.YearlyDay = 2, s.EndAfterXCount = 2;
                             }},
                    ReadCase{"WeeklyWithoutEndClauseLosesItsLastDay", QStringLiteral("W1 MO TU"),
                             [](TSerie& s) {
                                 // TU stands where the end clause is expected, so it sets no day
                                 // and, being no date, no end either.
                                 s.Serie = s.Weekly = s.WeeklyMonday = true;
                                 s.WeeklyWeeks = 1;
                             }},
                    ReadCase{"YearlyTakesTheDayOfTheStart", QStringLiteral("YM1 6 #3"),
                             [](TSerie& s) {
                                 s.Serie = s.Yearly = true;
                                 // Day 3 comes from the start and month 5 from the written 6. The
                                 // 3 in "#3" is the count and only happens to equal the day.
                                 s.YearlyEvery = 3, s.YearlyMonth = 5, s.EndAfterXCount = 3;
                             }},
                    ReadCase{"LettersIgnoreCase", QStringLiteral("w2 mo su 20121231t000000z"),
                             [](TSerie& s) {
                                 s.Serie = s.Weekly = s.WeeklyMonday = s.WeeklySunday = true;
                                 s.WeeklyWeeks = 2, s.EndOn = At(2012, 12, 31);
                             }},
                    ReadCase{"EndTimeIsDropped", QStringLiteral("D1 20121231T235959Z"),
                             [](TSerie& s) {
                                 s.Serie = s.Daily = true;
                                 // The end is kept as a day: 23:59:59 in the text becomes midnight
                                 // at the beginning of 31 December.
                                 s.DailyDays = 1, s.EndOn = At(2012, 12, 31);
                             }},
                    ReadCase{"TruncatedHeadLeavesNumbersUnset", QStringLiteral("D #"),
                             [](TSerie& s) { s.Serie = s.Daily = true; }},
                    ReadCase{"HugeNumbersAreUnset", QStringLiteral("D99999999999 #99999999999"),
                             [](TSerie& s) { s.Serie = s.Daily = true; }},
                    ReadCase{"HugeYearlyMonthIsUnset", QStringLiteral("YM1 99999999999 #1"),
                             [](TSerie& s) {
                                 s.Serie = s.Yearly = true;
                                 // Month numbers are stored one lower than written, so a number
                                 // read as -1 ends up as -2. The day still comes from the start.
                                 s.YearlyMonth = -2, s.YearlyEvery = 3, s.EndAfterXCount = 1;
                             }},
                    ReadCase{"SmallestNumberDoesNotOverflow", QStringLiteral("YM1 -2147483648 #1"),
                             [](TSerie& s) {
                                 s.Serie = s.Yearly = true;
                                 // Subtracting one from the smallest 32-bit number would overflow,
                                 // so it has to end up like the number that is too large.
                                 s.YearlyMonth = -2, s.YearlyEvery = 3, s.EndAfterXCount = 1;
                             }},
                    ReadCase{"PositionWithoutDigit", QStringLiteral("MP1 x+ FR #1"),
                             [](TSerie& s) {
                                 s.Serie = s.Monthly = true;
                                 // The position gets the same one-based to zero-based step as the
                                 // month, hence -2 when no digit precedes the plus sign. The
                                 // weekday after it is still read.
                                 s.MonthlyMonth = 1, s.MonthlyWhen = -2, s.MonthlyDay2 = 6,
                                 s.EndAfterXCount = 1;
                             }},
                    ReadCase{"BinaryBytesAreNoNumbers",
                             QStringLiteral("D\x01\x7f\xff ") + QChar(0) + QStringLiteral("#\x02"),
                             [](TSerie& s) { s.Serie = s.Daily = true; }},
                    ReadCase{"UnknownEndClauseMeansNoEnd", QStringLiteral("D1 forever"),
                             [](TSerie& s) {
                                 s.Serie = s.Daily = true;
                                 s.DailyDays = 1;
                             }}),
    CaseName<ReadCase>);

struct BadRuleCase
{
    const char* name;
    QString rule;
};

class BadRuleText : public testing::TestWithParam<BadRuleCase>
{
};

// An end clause shaped like a date but naming an impossible one is refused, unlike "D1 forever"
// above, which simply means no end. Only the result and the message are checked, not what the
// series holds afterwards.
TEST_P(BadRuleText, IsAClearError)
{
    TSerie read(At(2012, 3, 3, 20));
    QString error;
    EXPECT_FALSE(read.SetRuleString(GetParam().rule, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a valid end date"))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRuleText,
    testing::Values(BadRuleCase{"MonthThirteen", QStringLiteral("D1 20121331T000000Z")},
                    BadRuleCase{"ThirtiethOfFebruary", QStringLiteral("D1 20120230T000000Z")},
                    BadRuleCase{"HourTwentyFive", QStringLiteral("D1 20120101T250000Z")},
                    BadRuleCase{"LettersInTheDate", QStringLiteral("D1 2012AB01T000000Z")},
                    BadRuleCase{"TruncatedTime", QStringLiteral("D1 2012010100T000Z1")},
                    BadRuleCase{"BinaryBytes", QStringLiteral("D1 2012\x01\x02\x03\x04T000000Z")}),
    CaseName<BadRuleCase>);

// A stored text is the start and the rule with a semicolon between them. A field containing a
// blank is quoted.
struct StoredCase
{
    const char* name;
    QString stored;
    TDateTime start;
    QString rule;
};

class StoredSeries : public testing::TestWithParam<StoredCase>
{
};

TEST_P(StoredSeries, ReadsStartAndRule)
{
    const StoredCase& c = GetParam();
    // No start is given here, because it has to come from the first field, and before the rule for
    // the yearly forms.
    TSerie read;
    QString error;
    ASSERT_TRUE(read.SetDelimitedText(c.stored, &error)) << error.toStdString();
    EXPECT_EQ(read.StartTime, c.start);
    // The rule is compared by printing it again, so the table needs no field lists.
    EXPECT_EQ(read.RuleString(), c.rule);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSeries,
    testing::Values(StoredCase{"PortableForm", QStringLiteral("\"2012-03-15 20:00:00\";\"D1 #10\""),
                               At(2012, 3, 15, 20), QStringLiteral("D1 #10")},
                    StoredCase{"RegionalDayMonthYear", QStringLiteral("\"15.03.2012 20:00:00\";\"D1 #10\""),
                               At(2012, 3, 15, 20), QStringLiteral("D1 #10")},
                    StoredCase{"RegionalMonthDayYear", QStringLiteral("\"3/15/2012 8:00:00 PM\";\"D1 #10\""),
                               At(2012, 3, 15, 20), QStringLiteral("D1 #10")},
                    StoredCase{"MidnightIsTheDateAlone", QStringLiteral("2012-03-15;\"D1 #10\""),
                               At(2012, 3, 15), QStringLiteral("D1 #10")},
                    StoredCase{"NotRepeatingEndsWithTheDelimiter", QStringLiteral("\"2012-03-15 20:00:00\";"),
                               At(2012, 3, 15, 20), QString()}),
    CaseName<StoredCase>);

// With the time at midnight the start has no blank and loses its quotes.
TEST(StoredSeriesWriting, IsPortableWithTheDateAloneAtMidnight)
{
    TSerie serie = Daily(1, 10);
    EXPECT_EQ(serie.DelimitedText(), QStringLiteral("\"2012-03-15 20:00:00\";\"D1 #10\""));
    serie.StartTime = At(2012, 3, 15);
    // Daily and its numbers stay set, yet the rule comes out empty: the Serie flag alone decides
    // that. The delimiter is still written, because reading demands two fields.
    serie.Serie = false;
    EXPECT_EQ(serie.DelimitedText(), QStringLiteral("2012-03-15;"));
}

// The messages tell which step failed: splitting into fields, reading the start or reading the
// rule. "2012-03-15" lacks the delimiter and fails at the split, while the same date with a
// semicolon is a valid series. The control characters also fail at the split although they contain
// a semicolon, whereas "\xff\xfe;D1" gets as far as the date.
TEST(StoredSeriesErrors, NameTheFault)
{
    const struct
    {
        QString stored;
        QString message;
    } cases[] = {
        {QStringLiteral("2012-03-15"), QStringLiteral("fewer than two fields")},
        {QString(), QStringLiteral("fewer than two fields")},
        {QStringLiteral("\"31.02.2012 20:00:00\";\"D1 #10\""), QStringLiteral("not a valid date and time")},
        {QStringLiteral("\"2012-03-15 20:00:00\";\"D1 20121331T000000Z\""),
         QStringLiteral("not a valid end date")},
        {QStringLiteral("\x01\x02\x03;\x04"), QStringLiteral("fewer than two fields")},
        {QStringLiteral("\xff\xfe;D1"), QStringLiteral("not a valid date and time")},
    };
    for (const auto& c : cases) {
        TSerie read;
        QString error;
        EXPECT_FALSE(read.SetDelimitedText(c.stored, &error)) << c.stored.toStdString();
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
}

} // namespace
