// Output text split into lines the way the output box shows them.

#include "supervision/ServerTextLines.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList LinesOf(const TServerTextLines& text)
{
    QStringList lines;
    for (qsizetype index = 0; index < text.Count(); ++index) {
        lines << text.Line(index).toString();
    }
    return lines;
}

TEST(ServerTextLinesTest, EndsLinesAtCrLfCrOrLf)
{
    // CR LF is one line end, but LF CR is two and leaves an empty line between them. A line end
    // closes a line and opens no further one, so "\r\n" holds one empty line and an empty text
    // holds none.
    const std::pair<QString, QStringList> cases[] = {
        {u""_s, {}},
        {u"A"_s, {u"A"_s}},
        {u"A\r\n"_s, {u"A"_s}},
        {u"A\r\nB"_s, {u"A"_s, u"B"_s}},
        {u"A\rB\nC"_s, {u"A"_s, u"B"_s, u"C"_s}},
        {u"A\r\n\r\nB"_s, {u"A"_s, u""_s, u"B"_s}},
        {u"A\n\rB"_s, {u"A"_s, u""_s, u"B"_s}},
        {u"\r\n"_s, {u""_s}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(LinesOf(TServerTextLines(text)), lines) << text.toStdString();
    }
}

TEST(ServerTextLinesTest, SameLinesWhateverTheLineEnds)
{
    const TServerTextLines text(u"A\r\nB"_s);
    // Only the lines count, so neither the kind of line end nor a final one makes a difference.
    EXPECT_TRUE(text.SameLines(TServerTextLines(u"A\nB\r\n"_s)));
    EXPECT_TRUE(text.SameLines(text));
    EXPECT_FALSE(text.SameLines(TServerTextLines(u"A\r\nC"_s)));
    EXPECT_FALSE(text.SameLines(TServerTextLines(u"A"_s)));
    EXPECT_TRUE(TServerTextLines().SameLines(TServerTextLines(u""_s)));
}

TEST(ServerTextLinesTest, CopiesKeepTheirLinesWhenTheOriginalIsCleared)
{
    TServerTextLines text(u"A\r\nB"_s);
    // The copy is read only after the original is cleared, so lines that still pointed into the
    // original's text would fail here.
    const TServerTextLines copy = text;
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(LinesOf(copy), (QStringList{u"A"_s, u"B"_s}));
}

} // namespace
