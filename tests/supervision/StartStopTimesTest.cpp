// The start and stop rows of a unit: arming, the checks when a moment is confirmed, the questions and
// what their answers do, and the unarmed rows kept in the future.

#include "ScriptedQuestions.h"

#include "platform/VirtualClock.h"
#include "settings/Configuration.h"
#include "supervision/StartStopTimes.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kMinute = 60.0;

class StartStopTimesTest : public ::testing::Test
{
protected:
    // A clock the tests move themselves, so a moment worked out before a call can be compared with
    // the row after it.
    platform::VirtualClock fClock{1'750'000'000'000};
    TConfiguration fConfig;
    TScriptedQuestions fQuestions;
    // The rows ask for the status through the function below, so a test changes this value before
    // the call that should notice it.
    int fStatus = 0;
    TStartStopTimes fTimes{fClock, fConfig, fQuestions, [this] { return fStatus; }};

    // Takes fractions and negative values: 0.5 is thirty seconds ahead, -10 is ten minutes ago.
    TDateTime InMinutes(double minutes) const { return fTimes.Now().addSeconds(minutes * kMinute); }
};

TEST_F(StartStopTimesTest, ANewUnitArmsNothingAndItsStopRowCannotBeUsedWhileTheServerIsClosed)
{
    EXPECT_EQ(fTimes.StartRow().Mode, TStartStopTimes::kDontStart);
    EXPECT_EQ(fTimes.StopRow().Mode, TStartStopTimes::kDontStop);
    EXPECT_FALSE(fTimes.StartArmed());
    EXPECT_FALSE(fTimes.StopArmed());
    EXPECT_FALSE(fTimes.StopRow().Clickable);
    fStatus = 1;
    fTimes.ChangeStartServer();
    EXPECT_TRUE(fTimes.StopRow().Clickable);
}

// The moment has to be set before the mode is chosen, because choosing the mode is what moves it:
// ten minutes ago becomes fifty minutes ahead. The status stays 0, so the stop row owes its use to
// the armed start alone.
TEST_F(StartStopTimesTest, ChoosingTheStartModeArmsTheRowAndAPastMomentMovesAnHourOn)
{
    const TDateTime past = InMinutes(-10);
    fTimes.SetStartMoment(past);
    fTimes.ChangeStartServerLabel(TStartStopTimes::kStartAt);
    EXPECT_TRUE(fTimes.StartArmed());
    EXPECT_NEAR(fTimes.StartRow().Moment.value(), past.addSeconds(60 * kMinute).value(), 1e-9);
    EXPECT_EQ(fTimes.StartRow().Colour, TModeLabelColour::Green);
    EXPECT_TRUE(fTimes.StopRow().Clickable) << "a start armed makes the stop row usable";
}

// The minutes count from the fixture's present moment. The last field matters only where a
// question is expected.
struct ConfirmCase
{
    const char* name;
    int status;
    double startInMinutes; // the armed start
    double stopInMinutes;  // the stop moment confirmed
    bool asked;
    bool beforeStartText;
};

class StopConfirmTest : public StartStopTimesTest, public ::testing::WithParamInterface<ConfirmCase>
{
};

// The same button opens the fields on the first click and confirms on the second. A stop that is
// questioned and answered with no falls back to the mode without a stop; one that passes is armed
// and its fields close.
TEST_P(StopConfirmTest, AStopTooEarlyIsQuestionedAndNoGivesUpTheStop)
{
    const ConfirmCase& row = GetParam();
    fStatus = row.status;
    fTimes.SetStartMoment(InMinutes(row.startInMinutes));
    fTimes.ChangeStartServerLabel(TStartStopTimes::kStartAt);
    fTimes.SetStopMoment(InMinutes(row.stopInMinutes));
    fTimes.ChangeStopServerLabel(TStartStopTimes::kForceStop);
    fTimes.btnChangeStopDateClick(); // edit
    EXPECT_TRUE(fTimes.StopRow().FieldsEnabled);
    // The answer is laid ready before the confirming click. In the rows without a question it
    // stays unused.
    fQuestions.AnswerNext(false);
    fTimes.btnChangeStopDateClick(); // confirm
    ASSERT_EQ(fQuestions.Asked().size(), row.asked ? 1U : 0U);
    if (row.asked) {
        EXPECT_EQ(fQuestions.Asked()[0].Caption, u"Attention"_s);
        EXPECT_EQ(fQuestions.Asked()[0].Text,
                  row.beforeStartText
                      ? u"STOP datetime can't be before current start datetime plus five "
                        u"minutes.\rDo you want to fix the stop datetime?"_s
                      : u"STOP datetime can't be before current datetime plus one minute.\rDo "
                        u"you want to fix the stop datetime?"_s);
        EXPECT_EQ(fTimes.StopRow().Mode, TStartStopTimes::kDontStop);
        EXPECT_FALSE(fTimes.StopArmed());
    } else {
        EXPECT_TRUE(fTimes.StopArmed());
        EXPECT_FALSE(fTimes.StopRow().FieldsEnabled);
    }
}

// With status 0 the limit is the start plus five minutes: for a start at 60, a stop at 64 is
// questioned and one at 66 passes. With status 2 the limit is one minute from now, so 0.5 is
// questioned and 2 passes, although both lie before the start at 60.
INSTANTIATE_TEST_SUITE_P(
    Limits, StopConfirmTest,
    ::testing::Values(ConfirmCase{"ClosedServerStopFourMinutesAfterStart", 0, 60, 64, true, true},
                      ConfirmCase{"ClosedServerStopSixMinutesAfterStart", 0, 60, 66, false, false},
                      ConfirmCase{"RunningTaskStopInHalfAMinute", 2, 60, 0.5, true, false},
                      ConfirmCase{"RunningTaskStopInTwoMinutes", 2, 60, 2, false, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Half a minute ahead is in the future and still too early, since the limit is a full minute. Yes
// keeps the mode but leaves the row unarmed with its fields open.
TEST_F(StartStopTimesTest, AYesToAPastStartKeepsTheRowInEditingForTheOperatorToFix)
{
    fTimes.ChangeStartServerLabel(TStartStopTimes::kStartAt);
    fTimes.btnChangeStartDateClick();
    fTimes.SetStartMoment(InMinutes(0.5));
    fQuestions.AnswerNext(true);
    fTimes.btnChangeStartDateClick();
    ASSERT_EQ(fQuestions.Asked().size(), 1U);
    EXPECT_EQ(fQuestions.Asked()[0].Caption, u"Attention"_s);
    EXPECT_EQ(
        fQuestions.Asked()[0].Text,
        u"START datetime can't be before current datetime plus one minute.\rDo you want to fix the start "
        u"datetime?"_s);
    EXPECT_EQ(fTimes.StartRow().Mode, TStartStopTimes::kStartAt);
    EXPECT_TRUE(fTimes.StartRow().FieldsEnabled);
    EXPECT_FALSE(fTimes.StartArmed());
    fTimes.SetStartMoment(InMinutes(5));
    // The row is still being edited, so this click confirms instead of opening the fields again.
    fTimes.btnChangeStartDateClick();
    EXPECT_TRUE(fTimes.StartArmed());
}

TEST_F(StartStopTimesTest, AnAnswerThatComesAfterTheRowsAreGoneChangesNothing)
{
    auto times = std::make_unique<TStartStopTimes>(fClock, fConfig, fQuestions, [] { return 0; });
    times->ChangeStartServerLabel(TStartStopTimes::kStartAt);
    times->btnChangeStartDateClick();
    // Set while the row is being edited, because choosing the mode with a past moment would have
    // moved it an hour on. No answer is prepared, so the question is left waiting while the rows
    // are destroyed.
    times->SetStartMoment(InMinutes(-1));
    times->btnChangeStartDateClick();
    ASSERT_EQ(fQuestions.WaitingCount(), 1U);
    times.reset();
    fQuestions.AnswerWaiting(false); // must not touch the freed rows
}

// InMinutes reads the clock after it was advanced by three hours, so the unarmed rows must stand
// one and two hours after the new time. With a start armed at 180 minutes the stop row goes to 240
// instead of 120.
TEST_F(StartStopTimesTest, UnarmedRowsFollowTheClock)
{
    fClock.advance(3 * 3600 * 1000);
    fTimes.ModifyStartStopDateTime();
    EXPECT_NEAR(fTimes.StartRow().Moment.value(), InMinutes(60).value(), 1e-6);
    EXPECT_NEAR(fTimes.StopRow().Moment.value(), InMinutes(120).value(), 1e-6);
    fTimes.SetStartMoment(InMinutes(180));
    fTimes.ChangeStartServerLabel(TStartStopTimes::kStartAt);
    fTimes.ModifyStartStopDateTime();
    EXPECT_NEAR(fTimes.StopRow().Moment.value(), InMinutes(240).value(), 1e-6)
        << "an hour after a start more than an hour away";
}

} // namespace
