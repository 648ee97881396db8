// The quick text matching of the interpreter gives what Qt's general functions give.

#include "TestSupport.h"
#include "supervision/CaseInsensitiveText.h"
#include "supervision/PilotPatterns.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(CaseInsensitiveTextTest, FindsPhrasesAsQtDoesIgnoringCase)
{
    // The edge cases are a phrase at the start, one further in, a text that stops before the final
    // dot, and an empty text. U+212A, the Kelvin sign, equals k when case is ignored, so a
    // comparison of plain letters alone would miss it. The sharp s stands before the phrase and
    // must count as one place in the index.
    const QString texts[] = {
        u"Dedicated server started"_s,
        u"DEDICATED SERVER STARTED"_s,
        u"xx dedicated Server started."_s,
        u"Dedicated server"_s,
        u"\u212Aelvin flight started."_s,
        u"Flight started"_s,
        u""_s,
        u"Stra\u00DFe Flight STARTED."_s,
    };
    const QString phrases[] = {u"Dedicated server started"_s, u"Flight started."_s, u"Kelvin"_s,
                               u"started"_s};
    for (const QString& text : texts) {
        for (const QString& phrase : phrases) {
            EXPECT_EQ(IndexOfPhrase(text, phrase), text.indexOf(phrase, 0, Qt::CaseInsensitive))
                << text.toStdString() << " / " << phrase.toStdString();
        }
    }
}

TEST(CaseInsensitiveTextTest, ComparesUpperCasedTextsAsToUpperDoes)
{
    // The second text of each pair is already in upper case, and only the first is converted.
    // Upper-casing can lengthen a text: the sharp s becomes SS, so six letters must equal the
    // seven of STRASSE and differing lengths alone do not rule out a match.
    const std::pair<QString, QString> pairs[] = {
        {u"crawler"_s, u"CRAWLER"_s},
        {u"Crawler 2"_s, u"CRAWLER"_s},
        {u"stra\u00DFe"_s, u"STRASSE"_s},
        {u"\u00E9mile"_s, u"\u00C9MILE"_s},
        {u""_s, u""_s},
        {u"crawlers: hi"_s, u"CRAWLER"_s},
        {u"cr"_s, u"CRAWLER"_s},
    };
    for (const auto& [text, key] : pairs) {
        EXPECT_EQ(UpperEquals(text, key), text.toUpper() == key) << text.toStdString();
        EXPECT_EQ(UpperStartsWith(text, key), text.toUpper().startsWith(key)) << text.toStdString();
    }
}

// The first pattern of the table that occurs anywhere in the line, the slow way.
const TPilotPattern* FirstPatternInTableOrder(const QString& line)
{
    // Text is matched with its case and Unless without it. A pattern stopped by its Unless does
    // not end the search; the later patterns still get their turn. The result points into the
    // table, which lets the test compare pointers.
    for (const TPilotPattern& pattern : PilotPatterns()) {
        if (line.contains(pattern.Text) &&
            (pattern.Unless.isEmpty() || !line.contains(pattern.Unless, Qt::CaseInsensitive))) {
            return &pattern;
        }
    }
    return nullptr;
}

TEST(PilotPatternsTest, TheTableOrderDecidesNotThePlaceInTheLine)
{
    const QString lines[] = {
        u"Tom crashed."_s,
        u"Bo landed.Jr crashed."_s,
        u"Tom restarted task."_s,
        u"Tom restarted."_s,
        u"Tom started task."_s,
        u"Ann(5) connected."_s,
        u"Ann(5) disconnected."_s,
        u"Join time limit turned off."_s,
        u"Tom turned TP1. Join time limit turned off."_s,
        u"Tom turned TP1 and landed."_s,
        u"Mr turned X(5) connected."_s,
        u"Tom has trouble following the towplane."_s,
        u"Tom has trouble with winch launching."_s,
        u"Tom has eaten a knuckle."_s,
        u"Nothing for a pilot here"_s,
        u" "_s,
        u""_s,
        u"Tom crashed"_s,
    };
    // The place must be the first occurrence of the chosen pattern, or -1 with no pattern. In "Bo
    // landed.Jr crashed." the later word wins, because its pattern comes earlier in the table.
    for (const QString& line : lines) {
        const TPilotPattern* expected = FirstPatternInTableOrder(line);
        const TPilotMatch match = FindPilotPattern(line);
        EXPECT_EQ(match.Pattern, expected) << line.toStdString();
        EXPECT_EQ(match.At, expected != nullptr ? line.indexOf(expected->Text) : -1) << line.toStdString();
    }
}

// Written out by hand and not taken from the table: the lines where the order of the patterns
// decides which one a line belongs to.
TEST(PilotPatternsTest, LinesWithSeveralPatternsBelongToTheOneThatComesFirst)
{
    // An empty expectation means that no pattern may match: "Join time limit turned off."
    // suppresses " turned " for the whole line, even after a real turn. "Ann(5) disconnected." is
    // no case of ") connected." because the bracket is not directly followed by that word.
    const std::pair<QString, QString> cases[] = {
        {u"Bo landed. Jr crashed."_s, u" crashed."_s},
        {u"Tom entered the game. Tom landed."_s, u" landed."_s},
        {u"Tom landed. Tom entered the game."_s, u" landed."_s},
        {u"Tom restarted task."_s, u" restarted task."_s},
        {u"Tom restarted. Tom started task."_s, u" restarted."_s},
        {u"Tom started task."_s, u" started task."_s},
        {u"Tom turned TP1 and landed."_s, u" turned "_s},
        {u"Mr turned X(5) connected."_s, u" turned "_s},
        {u"Tom turned TP1. Join time limit turned off."_s, QString()},
        {u"Tom released and crashed."_s, u" crashed."_s},
        {u"Tom released. Tom broke the tow rope."_s, u" released"_s},
        {u"Ann(5) connected. Bo disconnected."_s, u") connected."_s},
        {u"Ann(5) disconnected."_s, u" disconnected."_s},
        {u"Tom entered cloud. Tom left cloud."_s, u" entered cloud."_s},
        {u"Tom completed task. Tom landed."_s, u" completed task."_s},
        {u"Tom has eaten Bo's knuckle and collided with Bo"_s, u" has eaten "_s},
    };
    for (const auto& [line, expected] : cases) {
        const TPilotMatch match = FindPilotPattern(line);
        // No match becomes an empty text, so it can be compared with the empty expectation without
        // touching a null pattern.
        const QString found = match.Pattern != nullptr ? match.Pattern->Text.toString() : QString();
        EXPECT_EQ(found, expected) << line.toStdString();
    }
}

} // namespace
