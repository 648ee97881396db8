// The version page's reply and the comparison of versions: outside input that must never yield a wrong
// "newer version".

#include "web/VersionInformation.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Higher is empty when a version cannot be read, which is kept apart from false, a valid version
// that is not newer.
struct ComparisonCase
{
    std::string Name;
    QString Online;
    QString Own;
    std::optional<bool> Higher;
};

class VersionComparisonTest : public ::testing::TestWithParam<ComparisonCase>
{
};

TEST_P(VersionComparisonTest, ComparesThePartsAsNumbers)
{
    // An empty optional equals only another empty one, so a false in place of a refusal fails the
    // test.
    EXPECT_EQ(IsHigherVersion(GetParam().Online, GetParam().Own), GetParam().Higher);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionComparisonTest,
    ::testing::Values(ComparisonCase{"SameVersion", u"2.6.7.0"_s, u"2.6.7.0"_s, false},
                      ComparisonCase{"TwoDigitPartAboveOneDigitPart", u"2.6.10.0"_s, u"2.6.9.0"_s, true},
                      ComparisonCase{"ShortVersionAbove", u"2.7"_s, u"2.6.7.0"_s, true},
                      ComparisonCase{"OlderOnline", u"2.6.6.9"_s, u"2.6.7.0"_s, false},
                      ComparisonCase{"MissingPartsCountAsZero", u"3"_s, u"3.0.0.0"_s, false},
                      ComparisonCase{"BlanksAroundTheVersion", u" 2.6.8.0\r\n"_s, u"2.6.7.0"_s, true},
                      // Weighted sums would take 2.6.100.0 for 2.7.0.0.
                      ComparisonCase{"PartAboveNinetyNine", u"2.6.100.0"_s, u"2.7.0.0"_s, false},
                      ComparisonCase{"LetterInVersion", u"2.6b.0.0"_s, u"2.6.7.0"_s, std::nullopt},
                      ComparisonCase{"NegativePart", u"2.-6.0.0"_s, u"2.6.7.0"_s, std::nullopt},
                      ComparisonCase{"EmptyPart", u"2..7.0"_s, u"2.6.7.0"_s, std::nullopt},
                      ComparisonCase{"FifthPart", u"2.6.7.0.1"_s, u"2.6.7.0"_s, std::nullopt},
                      ComparisonCase{"PartTooLargeForANumber", u"99999999999.0.0.0"_s, u"2.6.7.0"_s,
                                     std::nullopt},
                      ComparisonCase{"EmptyVersion", u""_s, u"2.6.7.0"_s, std::nullopt}),
    CaseName<ComparisonCase>);

// An empty Expected stands for a reply that must be rejected as a whole.
struct ReplyCase
{
    std::string Name;
    QString Reply;
    std::optional<TVersionInformation> Expected;
};

class VersionReplyTest : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(VersionReplyTest, TakesDateVersionAndNewsOrRejectsTheReply)
{
    const std::optional<TVersionInformation> parsed = TVersionInformation::Parse(GetParam().Reply);
    // Stops the test on a mismatch, so the fields below are read only when both sides have a
    // value.
    ASSERT_EQ(parsed.has_value(), GetParam().Expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->Date, GetParam().Expected->Date);
        EXPECT_EQ(parsed->OnlineVersion, GetParam().Expected->OnlineVersion);
        EXPECT_EQ(parsed->News, GetParam().Expected->News);
    }
}

// Text before the first separator is dropped; date, version and news follow. Three separators are
// required, and all after the third is news, so "a|b" stays whole. The version must look like one,
// while the date "d" is taken as it is. In the news, br and the ends of li and div become line
// breaks and other tags vanish; a "<" that is never closed is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionReplyTest,
    ::testing::Values(
        ReplyCase{"DateVersionAndNewsOnTwoLines", u"x|2012-02-01|2.6.8.0|<b>New:</b> fixes<br>more"_s,
                  TVersionInformation{u"2012-02-01"_s, u"2.6.8.0"_s, u"New: fixes\nmore"_s}},
        ReplyCase{"ListAndBlockEndsBreakLinesInAnyCase",
                  u"|d|1.0|<ul><li>one</Li><li>two</LI></ul><div>three</dIv>end"_s,
                  TVersionInformation{u"d"_s, u"1.0"_s, u"one\ntwo\nthree\nend"_s}},
        ReplyCase{"UnclosedTagStays", u"|d|1.0|a < b and more"_s,
                  TVersionInformation{u"d"_s, u"1.0"_s, u"a < b and more"_s}},
        ReplyCase{"SeparatorsInTheNewsStay", u"|d|1.0|a|b"_s,
                  TVersionInformation{u"d"_s, u"1.0"_s, u"a|b"_s}},
        ReplyCase{"NoNews", u"|d|1.0|"_s, TVersionInformation{u"d"_s, u"1.0"_s, u""_s}},
        ReplyCase{"OnlyTwoSeparators", u"x|2012-02-01|2.6.8.0"_s, std::nullopt},
        ReplyCase{"EmptyVersion", u"x|2012-02-01| |news"_s, std::nullopt},
        ReplyCase{"HtmlPageInsteadOfTheReply", u"<html><body>Not Found|</body></html>"_s, std::nullopt},
        ReplyCase{"VersionThatIsText", u"x|d|<b>2.6</b>|news"_s, std::nullopt},
        ReplyCase{"EmptyReply", u""_s, std::nullopt}),
    CaseName<ReplyCase>);

// About four million characters that could each open a tag, with none closed. Searching the rest
// of the text anew from each of them would take quadratic time.
TEST(VersionReplyTest, AHugeReplyWithoutSeparatorsIsRejected)
{
    EXPECT_FALSE(TVersionInformation::Parse(QString(4 * 1024 * 1024, u'<')).has_value());
}

TEST(VersionReplyTest, AHugeNewsTextIsCutIntoPlainText)
{
    // 200000 pieces of 8 characters make 1.6 million, of which one x per piece remains.
    const auto parsed = TVersionInformation::Parse(u"|d|9.9|"_s + u"<b>x</b>"_s.repeated(200000));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->News, QString(200000, u'x'));
}

} // namespace
