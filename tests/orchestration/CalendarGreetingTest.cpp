/*
 * Feeds single dates to CalendarGreeting and compares the text it returns, with the days just
 * after Christmas and New Year as the edges where the greeting must stop.
 */
#include "orchestration/CalendarGreeting.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct GreetingCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* Name;
    QDate day;
    QString greeting;
};

class CalendarGreetingTest : public ::testing::TestWithParam<GreetingCase>
{
};

TEST_P(CalendarGreetingTest, NamesTheDay)
{
    EXPECT_EQ(CalendarGreeting(GetParam().day), GetParam().greeting);
}

// A null QString compares equal to an empty one in Qt, so an ordinary day passes with either.
INSTANTIATE_TEST_SUITE_P(
    Days, CalendarGreetingTest,
    ::testing::Values(GreetingCase{"ChristmasEve", QDate(2026, 12, 24), u" - Merry Christmas!"_s},
                      GreetingCase{"BoxingDay", QDate(2026, 12, 26), u" - Merry Christmas!"_s},
                      GreetingCase{"DayAfter", QDate(2026, 12, 27), QString()},
                      GreetingCase{"NewYearsEve", QDate(2026, 12, 31), u" - Happy New Year!"_s},
                      GreetingCase{"NewYear", QDate(2027, 1, 1), u" - Happy New Year!"_s},
                      GreetingCase{"SecondOfJanuary", QDate(2027, 1, 2), QString()},
                      GreetingCase{"CondorsBirthday", QDate(2027, 4, 19), u" - Let's celebrate the 22. birthday of Condor!"_s},
                      GreetingCase{"OrdinaryDay", QDate(2027, 7, 1), QString()}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
