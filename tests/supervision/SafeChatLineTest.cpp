// A chat line never reaches the server's input box in a form that begins with a command mark: invisible
// characters before it count as blanks, and full stops that read as "." count as one.

#include "NamedCase.h"
#include "supervision/ServerInputBox.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Feeds a table of typed chat lines to TServerInputBox::SafeChatLine and compares what comes back.
// Blanks, control characters and invisible characters at the front are dropped before the first
// real character is judged. If that character is a full stop or a look-alike, an underscore goes
// before it and the stop itself stays as typed. Invisible characters and stops further inside the
// line are left alone.
struct ChatLineCase
{
    std::string Name;
    QString Line;
    // QString() equals an empty string as well as a null one, so the row made of nothing but
    // invisibles accepts either result.
    QString Sent;
};

class SafeChatLineTest : public ::testing::TestWithParam<ChatLineCase>
{
};

TEST_P(SafeChatLineTest, NeverBeginsWithACommandMark)
{
    EXPECT_EQ(TServerInputBox::SafeChatLine(GetParam().Line), GetParam().Sent);
}

// In the mixed row the five characters before the stop (blank, U+FEFF, blank, U+200B, tab) go,
// ".ban 2" is left and "_.ban 2" is sent. A lone surrogate counts as a real character, so the stop
// after it is not first and gets no underscore.
INSTANTIATE_TEST_SUITE_P(
    Chat, SafeChatLineTest,
    ::testing::Values(
        ChatLineCase{"PlainText", u"Hello pilots"_s, u"Hello pilots"_s},
        ChatLineCase{"FullStop", u".kick 1"_s, u"_.kick 1"_s},
        ChatLineCase{"BlanksAndControls", u" \t\x01.kick 1 "_s, u"_.kick 1"_s},
        ChatLineCase{"ByteOrderMark", u"\uFEFF.kick 1"_s, u"_.kick 1"_s},
        ChatLineCase{"ZeroWidthSpace", u"\u200B.kick 1"_s, u"_.kick 1"_s},
        ChatLineCase{"DirectionMarks", u"\u200E\u202E\u2066.kick 1"_s, u"_.kick 1"_s},
        ChatLineCase{"SoftHyphenAndWordJoiner", u"\u00AD\u2060.kick 1"_s, u"_.kick 1"_s},
        ChatLineCase{"TagCharacterOutsideTheBasicPlane", u"\U000E0001\U000E0020.kick 1"_s, u"_.kick 1"_s},
        ChatLineCase{"NoBreakAndIdeographicSpaces", u"\u00A0\u3000\u2003.kick 1"_s, u"_.kick 1"_s},
        ChatLineCase{"LineAndParagraphSeparators", u"\u2028\u2029.kick 1"_s, u"_.kick 1"_s},
        ChatLineCase{"MixedInvisiblesAndBlanks", u" \uFEFF \u200B\t.ban 2"_s, u"_.ban 2"_s},
        ChatLineCase{"FullwidthFullStop", u"\uFF0Ekick 1"_s, u"_\uFF0Ekick 1"_s},
        ChatLineCase{"FullwidthFullStopAfterAnInvisible", u"\u200B\uFF0Ekick 1"_s, u"_\uFF0Ekick 1"_s},
        ChatLineCase{"SmallFullStop", u"\uFE52kick 1"_s, u"_\uFE52kick 1"_s},
        ChatLineCase{"OneDotLeader", u"\u2024kick 1"_s, u"_\u2024kick 1"_s},
        ChatLineCase{"OnlyInvisibles", u"\uFEFF\u200B "_s, QString()},
        ChatLineCase{"InvisibleInsideIsKept", u"Hi\u200BTom. .kick"_s, u"Hi\u200BTom. .kick"_s},
        ChatLineCase{"LetterBeforeTheStop", u"a.kick 1"_s, u"a.kick 1"_s},
        ChatLineCase{"LoneSurrogateIsNoBlank", QString(QChar(0xD800)) + u".kick"_s,
                     QString(QChar(0xD800)) + u".kick"_s}),
    CaseName<ChatLineCase>);

} // namespace
