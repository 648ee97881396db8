// The text pieces of the chat on their own: word wrap, text variables, the send history and the
// command help of the operator's send line.

#include "NamedCase.h"
#include "supervision/CommandHelp.h"
#include "supervision/SendHistory.h"
#include "supervision/TextVariables.h"
#include "supervision/WordWrap.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// --- word wrap ---

struct WrapCase
{
    // Goes through CaseName into the name of the generated test, where GoogleTest accepts letters,
    // digits and underscores and wants no duplicates.
    const char* Name;
    QString Text;
    // The longest line allowed; zero or a negative number turns wrapping off and leaves just the
    // trimming.
    int Letters;
    QStringList Lines;
};

class WordWrapTest : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(WordWrapTest, BreaksAtTheLastBlankOrPunctuationOfEachLine)
{
    EXPECT_EQ(TWordWrap::Wrap(GetParam().Text, GetParam().Letters), GetParam().Lines.join(u"\r\n"_s));
}

// In the first case "Hello pilots, welcome" would be 21 letters against a limit of 20, so the line
// ends after the comma, the blank at the break is dropped and the remaining 19 letters fit. A
// punctuation mark stays on the line it ends: the first ten letters "one,two.th" break after the
// full stop, "three!four" breaks after the exclamation mark, and the nine letters of "four?five"
// need no break.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordWrapTest,
    ::testing::Values(WrapCase{"AtTheLastBlank",
                               u"Hello pilots, welcome to the race"_s,
                               20,
                               {u"Hello pilots,"_s, u"welcome to the race"_s}},
                      WrapCase{"AWordLongerThanALineIsCut",
                               u"abcdefghijklmnopqrstuvwxyz"_s,
                               10,
                               {u"abcdefghij"_s, u"klmnopqrst"_s, u"uvwxyz"_s}},
                      WrapCase{"AtTheLastPunctuation",
                               u"one,two.three!four?five"_s,
                               10,
                               {u"one,two."_s, u"three!"_s, u"four?five"_s}},
                      WrapCase{"NoWrapAtZero",
                               u"  a long line that stays on one line  "_s,
                               0,
                               {u"a long line that stays on one line"_s}},
                      WrapCase{"NoWrapBelowZero", u"a b c d e f"_s, -5, {u"a b c d e f"_s}},
                      WrapCase{"AShortTextIsOnlyTrimmed", u" short "_s, 20, {u"short"_s}},
                      WrapCase{"ExactlyTheLetters", u"12345 7890"_s, 10, {u"12345 7890"_s}},
                      WrapCase{"EmptyText", u""_s, 10, {u""_s}}),
    CaseName<WrapCase>);

// The extreme case for the number of breaks: a limit of one letter turns 65536 letters into as
// many lines. Joining them again shows that no letter was lost or doubled.
TEST(WordWrapLongText, SixtyFourKilobytesWrappedLetterByLetterGiveOneLineEach)
{
    const QString text(65536, u'x');
    const QStringList lines = TWordWrap::Wrap(text, 1).split(u"\r\n"_s);
    EXPECT_EQ(lines.size(), 65536);
    EXPECT_EQ(lines.join(QString()), text);
}

// --- text variables ---

struct VariableCase
{
    const char* Name;
    QString Text;
    QString Result;
};

class TextVariablesTest : public ::testing::TestWithParam<VariableCase>
{
protected:
    TextVariablesTest()
    {
        fVariables.Set(u"USER"_s, [] { return u"Tom, Anna"_s; });
        fVariables.Set(u"TASKINFO"_s, [] { return u"the task"_s; });
        // A known variable with an empty value must vanish from the text, whereas an unknown name
        // such as %FOO% stays as typed.
        fVariables.Set(u"EMPTY"_s, [] { return QString(); });
    }
    TTextVariables fVariables;
};

TEST_P(TextVariablesTest, ReplacesEveryOccurrenceInAnyLetterCase)
{
    EXPECT_EQ(fVariables.Replace(GetParam().Text), GetParam().Result);
}

// In "100% sure, %USER%" the first two percent signs enclose " sure, ", which is no variable. The
// second sign must therefore remain usable as the start of %USER%; a search that consumed signs in
// pairs would miss the variable. A single sign at the end of the text is plain text as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextVariablesTest,
    ::testing::Values(VariableCase{"OneVariable", u"Hi %user%"_s, u"Hi Tom, Anna"_s},
                      VariableCase{"EveryOccurrence", u"%USER% and %User%"_s, u"Tom, Anna and Tom, Anna"_s},
                      VariableCase{"UnknownStays", u"%FOO% %USER%"_s, u"%FOO% Tom, Anna"_s},
                      VariableCase{"APercentSignBefore", u"100% sure, %USER%"_s, u"100% sure, Tom, Anna"_s},
                      VariableCase{"OpenPercentAtTheEnd", u"%USER% 50%"_s, u"Tom, Anna 50%"_s},
                      VariableCase{"EmptyValue", u"[%EMPTY%]"_s, u"[]"_s},
                      VariableCase{"NoVariable", u"plain"_s, u"plain"_s}),
    CaseName<VariableCase>);

// Values come from callbacks, so a costly one must not run for a text that does not mention it.
// The counter stays 0 after the first text and reaches 1, not 2, after a text that holds the
// variable twice in different letter case.
TEST(TextVariablesValues, AValueIsWorkedOutOnlyWhenNeededAndOnce)
{
    int computed = 0;
    TTextVariables variables;
    variables.Set(u"TASKINFO"_s, [&computed] {
        ++computed;
        return u"info"_s;
    });
    EXPECT_EQ(variables.Replace(u"nothing here"_s), u"nothing here"_s);
    EXPECT_EQ(computed, 0);
    EXPECT_EQ(variables.Replace(u"%TASKINFO% %taskinfo%"_s), u"info info"_s);
    EXPECT_EQ(computed, 1);
}

TEST(TextVariablesValues, AnInsertedValueIsNotSearchedForVariablesAgain)
{
    TTextVariables variables;
    // The value looks like another variable that is also registered, so a second pass over the
    // result would show up as the whole task description.
    variables.Set(u"USER"_s, [] { return u"%TASKINFO%"_s; });
    variables.Set(u"TASKINFO"_s, [] { return u"the whole task description"_s; });
    EXPECT_EQ(variables.Replace(u"Hi %USER%"_s), u"Hi %TASKINFO%"_s);
}

// --- the send history ---

TEST(SendHistory, UpGoesBackNotBelowTheFirstAndDownPastTheLastEmptiesTheLine)
{
    // With nothing sent yet both directions give nullopt, which is different from the empty string
    // that Down gives past the last entry: the first offers no text, the second empties the line.
    TSendHistory history;
    EXPECT_EQ(history.Up(), std::nullopt);
    EXPECT_EQ(history.Down(), std::nullopt);
    history.Append(u"one"_s);
    history.Append(u"two"_s);
    history.Append(u"three"_s);
    // Enter puts the position behind the newest entry, so the first Up gives "three" and not
    // "two".
    history.Enter();
    EXPECT_EQ(history.Up(), u"three"_s);
    EXPECT_EQ(history.Up(), u"two"_s);
    EXPECT_EQ(history.Up(), u"one"_s);
    EXPECT_EQ(history.Up(), u"one"_s);
    EXPECT_EQ(history.Down(), u"two"_s);
    EXPECT_EQ(history.Down(), u"three"_s);
    EXPECT_EQ(history.Down(), QString());
    // Going down past the end empties the line but leaves the position on the last entry, index 2.
    // The next Up therefore moves to index 1 and gives "two", skipping "three".
    EXPECT_EQ(history.Pos(), 2);
    EXPECT_EQ(history.Up(), u"two"_s);
}

// --- command help ---

struct HelpCase
{
    const char* Name;
    QString Text;
    int Caret; // -1: at the end
    int Line;  // the help line offered, -1 none
    // The text after the offered command was accepted; not looked at when Line is -1.
    QString Completed;
};

class CommandHelpTest : public ::testing::TestWithParam<HelpCase>
{
};

TEST_P(CommandHelpTest, OffersTheFirstCommandThatBeginsWithTheTypedPart)
{
    const HelpCase& c = GetParam();
    const qsizetype caret = c.Caret < 0 ? c.Text.size() : c.Caret;
    EXPECT_EQ(TCommandHelp::Match(c.Text, caret), c.Line);
    if (c.Line >= 0) {
        qsizetype newCaret = 0;
        EXPECT_EQ(TCommandHelp::Complete(c.Text, caret, c.Line, &newCaret), c.Completed);
        // The caret must end up right behind the completed command, not at the end of the text.
        // For "hi. .kick" that is 4 + 5 = 9; for ".listids 12" it is 0 + 8 = 8, in front of " 12".
        EXPECT_EQ(newCaret, c.Completed.indexOf(TCommandHelp::CommandOf(TCommandHelp::Lines()[c.Line])) +
                                TCommandHelp::CommandOf(TCommandHelp::Lines()[c.Line]).size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandHelpTest,
    ::testing::Values(HelpCase{"ADotAloneOffersTheFirst", u"."_s, -1, 0, u".ban"_s},
                      HelpCase{"AnyLetterCase", u".STA"_s, -1, 3, u".start"_s},
                      HelpCase{"TheLastDotBeforeTheCaret", u"hi. .k"_s, -1, 1, u"hi. .kick"_s},
                      HelpCase{"TextAfterTheCaretStays", u".li 12"_s, 3, 2, u".listids 12"_s},
                      HelpCase{"NoDot", u"hello"_s, -1, -1, {}},
                      HelpCase{"NoCommandMatches", u".x"_s, -1, -1, {}},
                      HelpCase{"TheWholeHelpLineIsNoCommand", u".start - D"_s, -1, 3, u".start"_s}),
    CaseName<HelpCase>);

// The order matters too, because the cases above name help lines by index: 0 is .ban, 1 .kick, 2
// .listids and 3 .start.
TEST(CommandHelpLines, AreTheServersFiveCommands)
{
    QStringList commands;
    for (const QString& line : TCommandHelp::Lines()) {
        commands << TCommandHelp::CommandOf(line);
    }
    EXPECT_EQ(commands, (QStringList{u".ban"_s, u".kick"_s, u".listids"_s, u".start"_s, u".stopjoin"_s}));
}

} // namespace
