// Leaving a number or required text field of the settings dialog: what is kept and what the operator is told.

#include "orchestration/SettingsValidation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Compared letter for letter with what the check returns, spelling included, so a new wording
// there needs the same change here.
const QString kNotANumber = u"You have to enter a valid number in this field! The value will be reseted to default."_s;

QString TooSmall(int minimum, int maximum)
{
    // QString::arg fills the lowest-numbered marker first, so the minimum has to go in before the
    // maximum: 1 and 60 give "between 1 and 60".
    return u"You entered a number which is too small for this field! Please use numbers between %1 and %2! The "
           u"value will be reseted to lowest valid number."_s.arg(minimum)
        .arg(maximum);
}

QString TooBig(int minimum, int maximum)
{
    return u"You entered a number which is too big for this field! Please use numbers between %1 and %2! The "
           u"value will be reseted to biggest valid number."_s.arg(minimum)
        .arg(maximum);
}

// The limits and the default are written out rather than asked from the checked code, so a limit
// changed there fails its row here.
struct FieldCase
{
    // Ends up in the test's name, where GoogleTest takes letters, digits and underscores and wants
    // each name once.
    const char* Name;
    TNumberField Field;
    int Minimum;
    int Maximum;
    int Default;
};

class NumberFieldTest : public ::testing::TestWithParam<FieldCase>
{
};

// "12a" starts with digits, so the test also shows that no leading part is taken: JoinTimeLimit
// must give 10 here, not 12.
TEST_P(NumberFieldTest, ANonNumberGivesTheDefault)
{
    const FieldCase& row = GetParam();
    const TFieldCheck check = CheckNumber(row.Field, u"12a"_s);
    EXPECT_EQ(check.Value, row.Default);
    EXPECT_EQ(check.Text, QString::number(row.Default));
    EXPECT_EQ(check.Message, kNotANumber);
}

// WordWrap has the minimum 0, so its row sends "-1": a minus sign still makes a number that is too
// small, not a non-number.
TEST_P(NumberFieldTest, BelowTheMinimumGivesTheMinimum)
{
    const FieldCase& row = GetParam();
    const TFieldCheck check = CheckNumber(row.Field, QString::number(row.Minimum - 1));
    EXPECT_EQ(check.Value, row.Minimum);
    EXPECT_EQ(check.Message, TooSmall(row.Minimum, row.Maximum));
}

TEST_P(NumberFieldTest, AboveTheMaximumGivesTheMaximum)
{
    const FieldCase& row = GetParam();
    const TFieldCheck check = CheckNumber(row.Field, QString::number(row.Maximum + 1));
    EXPECT_EQ(check.Value, row.Maximum);
    EXPECT_EQ(check.Message, TooBig(row.Minimum, row.Maximum));
}

TEST_P(NumberFieldTest, TheLimitsThemselvesAreKeptWithoutAWord)
{
    const FieldCase& row = GetParam();
    for (const int value : {row.Minimum, row.Maximum}) {
        // The blanks on both sides must neither turn the number into a non-number nor cause a
        // message.
        const TFieldCheck check = CheckNumber(row.Field, u" %1 "_s.arg(value));
        EXPECT_EQ(check.Value, value);
        EXPECT_FALSE(check.Corrected()) << check.Message.toStdString();
    }
}

// Each row runs through the four parameterised tests. MaxPlayers has its maximum as default and
// MinPlayers its minimum, so there the value alone does not show which rule was applied; the
// message does.
INSTANTIATE_TEST_SUITE_P(
    SettingsDialog, NumberFieldTest,
    ::testing::Values(FieldCase{"CloseServerAfterMinutes", TNumberField::CloseServerAfterMinutes, 1, 60, 5},
                      FieldCase{"ForceClosingBeforeMinutes", TNumberField::ForceClosingBeforeMinutes, 1, 30, 15},
                      FieldCase{"MailPort", TNumberField::MailPort, 1, 99999, 25},
                      FieldCase{"PeriodicalTextEveryMinute", TNumberField::PeriodicalTextEveryMinute, 1, 180, 2},
                      FieldCase{"JoinTimeLimit", TNumberField::JoinTimeLimit, 1, 999, 10},
                      FieldCase{"MaxPing", TNumberField::MaxPing, 10, 1000, 600},
                      FieldCase{"MaxPlayers", TNumberField::MaxPlayers, 1, 32, 32},
                      FieldCase{"MinPlayers", TNumberField::MinPlayers, 1, 4, 1},
                      FieldCase{"Timeout", TNumberField::Timeout, 1, 60, 10},
                      FieldCase{"WordWrap", TNumberField::WordWrap, 0, 300, 100},
                      FieldCase{"ServerPort", TNumberField::ServerPort, 1, 65535, 56278}),
    [](const ::testing::TestParamInfo<FieldCase>& row) { return std::string(row.param.Name); });

TEST(NumberField, CloseServerAfterZeroBecomesOneAndSeventyFiveBecomesSixty)
{
    EXPECT_EQ(CheckNumber(TNumberField::CloseServerAfterMinutes, u"0"_s).Value, 1);
    EXPECT_EQ(CheckNumber(TNumberField::CloseServerAfterMinutes, u"75"_s).Value, 60);
}

// The number does not fit a 32-bit int, so a plain conversion to int would fail as it does for
// letters. As 32 is both maximum and default of MaxPlayers, the message has to tell the two
// outcomes apart.
TEST(NumberField, AHugeNumberIsTooBigNotANonNumber)
{
    const TFieldCheck check = CheckNumber(TNumberField::MaxPlayers, u"99999999999999"_s);
    EXPECT_EQ(check.Value, 32);
    EXPECT_EQ(check.Message, TooBig(1, 32));
}

const QString kEmpty = u"This textfield is empty but needs a value! The default value will be inserted."_s;

// A null string and one of three blanks are treated alike: blanks do not count as a value.
TEST(RequiredText, AnEmptyOrBlankTextGetsTheDefaultBack)
{
    for (const QString& text : {QString(), u"   "_s}) {
        const TFieldCheck check = CheckRequiredText(text, u"Default Server Name"_s);
        EXPECT_EQ(check.Text, u"Default Server Name"_s);
        EXPECT_EQ(check.Message, kEmpty);
    }
}

TEST(RequiredText, AnyOtherTextStays)
{
    const TFieldCheck check = CheckRequiredText(u"Ridge Runners"_s, u"Default Server Name"_s);
    EXPECT_EQ(check.Text, u"Ridge Runners"_s);
    EXPECT_FALSE(check.Corrected());
}

// An empty port gets the message for an empty field, not the one for a bad number, and the default
// comes back both as number and as text.
TEST(RequiredText, AnEmptyServerPortIsAnEmptyRequiredText)
{
    const TFieldCheck check = CheckNumber(TNumberField::ServerPort, QString());
    EXPECT_EQ(check.Value, 56278);
    EXPECT_EQ(check.Text, u"56278"_s);
    EXPECT_EQ(check.Message, kEmpty);
}

} // namespace
