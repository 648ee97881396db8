/*
 * Checks how fields become one line of delimited text and back, with ';' as the delimiter. The
 * first table goes both ways: its texts are exactly what the writer makes, and reading them gives
 * the same fields. The second table only reads, since its texts are forms the writer does not
 * produce. The name of a case becomes part of its test's name, so it must be unique in its table
 * and made of letters, digits or underscores.
 */
#include "scheduler/DelimitedText.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace {

struct JoinCase
{
    const char* name;
    QStringList fields;
    QString text;
};

class DelimitedTextBothWays : public testing::TestWithParam<JoinCase>
{
};

TEST_P(DelimitedTextBothWays, WritesTheTextAndReadsTheFieldsBack)
{
    const JoinCase& c = GetParam();
    EXPECT_EQ(JoinDelimitedText(c.fields, u';'), c.text);
    EXPECT_EQ(SplitDelimitedText(c.text, u';'), c.fields);
}

// A lone empty field needs its two quotes, because an empty text reads as no fields at all. Beside
// other fields an empty one is written as nothing: "a;;c".
INSTANTIATE_TEST_SUITE_P(
    Cases, DelimitedTextBothWays,
    testing::Values(
        JoinCase{"PlainFields", {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a;b")},
        JoinCase{"BlankIsQuoted",
                 {QStringLiteral("Server 1"), QStringLiteral("x")},
                 QStringLiteral("\"Server 1\";x")},
        JoinCase{"QuotesAreDoubled", {QStringLiteral("say \"hi\"")}, QStringLiteral("\"say \"\"hi\"\"\"")},
        JoinCase{"DelimiterIsQuoted", {QStringLiteral("a;b"), QString()}, QStringLiteral("\"a;b\";")},
        JoinCase{"LoneEmptyFieldIsTwoQuotes", {QString()}, QStringLiteral("\"\"")},
        JoinCase{"EmptyFieldsBetween",
                 {QStringLiteral("a"), QString(), QStringLiteral("c")},
                 QStringLiteral("a;;c")},
        JoinCase{
            "WideCharactersAreNoDelimiters", {QStringLiteral("Zürich→Genf")}, QStringLiteral("Zürich→Genf")}),
    CaseName<JoinCase>);

struct SplitCase
{
    const char* name;
    QString text;
    QStringList fields;
};

class DelimitedTextReading : public testing::TestWithParam<SplitCase>
{
};

TEST_P(DelimitedTextReading, ReadsTheFields)
{
    EXPECT_EQ(SplitDelimitedText(GetParam().text, u';'), GetParam().fields);
}

// A blank ends an unquoted field just as the delimiter does, so "a b;c" has three fields; this is
// why the writer quotes "Server 1".
INSTANTIATE_TEST_SUITE_P(
    Cases, DelimitedTextReading,
    testing::Values(SplitCase{"BlankBetweenUnquotedStartsAField",
                              QStringLiteral("a b;c"),
                              {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
                    SplitCase{"LeadingAndTrailingBlanksSkipped",
                              QStringLiteral("  a ; b  "),
                              {QStringLiteral("a"), QStringLiteral("b")}},
                    SplitCase{"UnclosedQuoteRunsToTheEnd", QStringLiteral("\"a;b"), {QStringLiteral("a;b")}},
                    SplitCase{"NulEndsTheText",
                              QStringLiteral("a;b") + QChar(0) + QStringLiteral(";c"),
                              {QStringLiteral("a"), QStringLiteral("b")}},
                    SplitCase{"EmptyText", QString(), {}},
                    SplitCase{"OnlyBlanks", QStringLiteral(" \t "), {}}),
    CaseName<SplitCase>);

} // namespace
