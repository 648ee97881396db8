/*
 * Checks how ReadStoredDateTime turns stored text into a date-time, given the portable form,
 * common regional forms and those of the user's locale. One table holds texts with the value they
 * must give, and a loop holds texts that must give none. Both run with Berlin as the local zone,
 * so that a reading which went through local time would show at the clock changes.
 */
#include "scheduler/StoredDateTime.h"

#include "CaseName.h"
#include "LocalTimeZone.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return TDateTime::fromDateAndTime(QDate(y, m, d), QTime(h, mi, s));
}

// A row is read with its own locale. Under "C" there is no regional user format to help, so those
// rows show which forms are accepted for everybody, while the "de_DE" and "en_US" rows add the
// user's own short forms.
struct ReadCase
{
    const char* name;
    const char* regional; // the user's locale
    QString text;
    TDateTime expected;
};

// Stored date-times are wall-clock values: reading one never asks the time zone, so a time that the
// local clock skips (2027-03-28 02:30 in Berlin) or passes twice reads as written.
class StoredDateTimeReading : public testing::TestWithParam<ReadCase>
{
protected:
    // As a fixture member it exists before the test body runs, so the zone is in place when the
    // text is read.
    LocalTimeZone fZone{"Europe/Berlin"};
};

TEST_P(StoredDateTimeReading, GivesTheWrittenWallClockTime)
{
    const ReadCase& c = GetParam();
    const auto read = ReadStoredDateTime(c.text, QLocale(QString::fromLatin1(c.regional)));
    // This must end the case on failure, because the lines below dereference the optional.
    ASSERT_TRUE(read.has_value()) << c.text.toStdString();
    EXPECT_EQ(*read, c.expected) << read->date().toString(Qt::ISODate).toStdString() << ' '
                                 << read->time().toString().toStdString();
}

// Two-digit years belong to this century, so "15.03.12" is 2012, while 1999 written in full stays.
// The exception is the first of January in year 00, which is the empty date and must not become a
// day in 2000. Dots put the day first and slashes the month: "15.03.12" and "3/15/12" are the same
// day.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredDateTimeReading,
    testing::Values(
        ReadCase{"PortableInTheSpringGap", "C", QStringLiteral("2027-03-28 02:30:00"),
                 At(2027, 3, 28, 2, 30)},
        ReadCase{"PortableWithTInTheSpringGap", "C", QStringLiteral("2027-03-28T02:30:00"),
                 At(2027, 3, 28, 2, 30)},
        ReadCase{"CommonRegionalInTheSpringGap", "C", QStringLiteral("28.03.2027 02:30:00"),
                 At(2027, 3, 28, 2, 30)},
        ReadCase{"CommonMonthDayInTheSpringGap", "C", QStringLiteral("3/28/2027 2:30:00 AM"),
                 At(2027, 3, 28, 2, 30)},
        ReadCase{"UsersRegionalInTheSpringGap", "de_DE", QStringLiteral("28.03.27 02:30:00"),
                 At(2027, 3, 28, 2, 30)},
        ReadCase{"RepeatedAutumnHour", "C", QStringLiteral("2028-10-29 02:30:00"), At(2028, 10, 29, 2, 30)},
        ReadCase{"CommonTwoDigitYearDayMonth", "C", QStringLiteral("15.03.12 20:00:00"), At(2012, 3, 15, 20)},
        ReadCase{"CommonTwoDigitYearMonthDay", "C", QStringLiteral("3/15/12 8:00:00 PM"),
                 At(2012, 3, 15, 20)},
        ReadCase{"CommonTwoDigitYearDateAlone", "C", QStringLiteral("15.03.12"), At(2012, 3, 15)},
        ReadCase{"UsersGermanTwoDigitYear", "de_DE", QStringLiteral("15.03.12 20:00:00"),
                 At(2012, 3, 15, 20)},
        ReadCase{"UsersAmericanTwoDigitYear", "en_US", QStringLiteral("3/15/12 8:00:00 PM"),
                 At(2012, 3, 15, 20)},
        ReadCase{"UsersTwoDigitYearLeapDay", "de_DE", QStringLiteral("29.02.28"), At(2028, 2, 29)},
        ReadCase{"FourDigitYearStaysAsWritten", "de_DE", QStringLiteral("15.03.1999 20:00:00"),
                 At(1999, 3, 15, 20)},
        ReadCase{"EmptyDateWithTwoDigitYearStaysEmpty", "de_DE", QStringLiteral("01.01.00"),
                 TDateTime::never()},
        ReadCase{"CommonEmptyDateWithTwoDigitYearStaysEmpty", "C", QStringLiteral("1/1/00"),
                 TDateTime::never()},
        ReadCase{"UsersOwnFormWithBlanksInTheDate", "C", QStringLiteral("15 Mar 2012 20:00:00"),
                 At(2012, 3, 15, 20)}),
    CaseName<ReadCase>);

// The whole text has to fit: a valid date-time followed by " x" is refused, and so is a time
// without a date. An impossible day is not carried over into the next month, so 31 February gives
// no value instead of a day in March.
TEST(StoredDateTimeErrors, ImpossibleDatesAndTimesAreNoDateTime)
{
    LocalTimeZone zone("Europe/Berlin");
    for (const char* text : {"31.02.2012 20:00:00", "2012-03-15 25:00:00", "15.13.12",
                             "2012-03-15 20:00:00 x", "", "20:00:00"}) {
        EXPECT_FALSE(ReadStoredDateTime(QString::fromLatin1(text), QLocale::c()).has_value()) << text;
    }
}

} // namespace
