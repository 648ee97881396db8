// Following the output box line by line: what it gives is what a whole read gives, and it gives
// nothing (so the box is read whole) whenever the box no longer matches what was seen.

#include "SimulatorHarness.h"
#include "platform/WindowSystem.h"
#include "supervision/ServerOutputReader.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both ends are included, so Numbered(4, 43) gives 40 lines.
QStringList Numbered(int from, int to)
{
    QStringList lines;
    for (int number = from; number <= to; ++number) {
        lines << u"Line %1"_s.arg(number);
    }
    return lines;
}

QStringList LinesOf(const TServerTextLines& text)
{
    QStringList lines;
    for (qsizetype index = 0; index < text.Count(); ++index) {
        lines << text.Line(index).toString();
    }
    return lines;
}

// The box shows "before" when it is read whole and "after" when the reader is asked for news;
// "followed" says whether the reader must give lines or nothing.
struct FollowCase
{
    const char* name;
    QString before;
    QString after;
    bool followed;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const FollowCase& c, std::ostream* out)
{
    *out << c.name;
}

QString Joined(const QStringList& lines)
{
    return lines.join(u"\r\n"_s);
}

const FollowCase kFollowCases[] = {
    {"NothingNew", Joined(Numbered(1, 6)), Joined(Numbered(1, 6)), true},
    {"NewLinesAfterTheLastSeen", Joined(Numbered(1, 6)), Joined(Numbered(1, 9)), true},
    {"AFinalLineEndCame", Joined(Numbered(1, 6)), Joined(Numbered(1, 6)) + u"\r\n"_s, true},
    {"NewLinesAfterAFinalLineEnd", Joined(Numbered(1, 6)) + u"\r\n"_s, Joined(Numbered(1, 8)) + u"\r\n"_s, true},
    {"TheUnfinishedLastLineGrew", u"A\r\nB\r\nC\r\nTom cra"_s, u"A\r\nB\r\nC\r\nTom crashed.\r\nD"_s, true},
    {"AFullBoxDroppedAFewLinesAtItsTop", Joined(Numbered(1, 40)), Joined(Numbered(4, 43)), true},
    {"AFullBoxDroppedManyLinesAtItsTop", Joined(Numbered(1, 400)), Joined(Numbered(101, 500)), true},
    {"AFullBoxDroppedMoreThanTheLookBack", Joined(Numbered(1, 600)), Joined(Numbered(300, 899)), false},
    {"Cleared", Joined(Numbered(1, 6)), QString(), false},
    {"ClearedAndRefilled", Joined(Numbered(1, 6)), Joined(Numbered(100, 104)), false},
    {"Shrank", Joined(Numbered(1, 6)), Joined(Numbered(1, 2)), false},
    {"TheLastSeenLineChanged", Joined(Numbered(1, 6)),
     Joined(Numbered(1, 4) + QStringList{u"Other"_s} + Numbered(6, 8)), false},
    {"TheLinesBeforeTheLastSeenChanged", Joined(Numbered(1, 6)),
     Joined(QStringList{u"Line 1"_s, u"Line 2"_s, u"Other"_s, u"Line 4"_s, u"Line 5"_s} + Numbered(6, 8)),
     false},
    {"AServerRestartReplacedTheText", Joined(Numbered(1, 6)),
     Joined(QStringList{u"Dedicated server started"_s, u"Line 5"_s, u"Line 6"_s}), false},
};

class FollowTest : public ::testing::TestWithParam<FollowCase>
{
protected:
    // The default member initialisers have run by now, so the harness is there to install the
    // server and give the window handles the tests write to.
    FollowTest()
    {
        const std::u16string executable = fHarness->installServer(fFolder.path() / "Server", {});
        fWindow = fHarness->findServerWindow(fHarness->startServer(executable));
    }

    platform::WindowSystem& Windows() { return fHarness->windows(); }
    void Show(const QString& text) { Windows().setWindowText(fWindow.output, text.toStdU16String()); }
    TServerTextLines ReadWhole() { return TServerTextLines(QString::fromStdU16String(Windows().windowText(fWindow.output))); }

    testing_support::TemporaryFolder fFolder;
    // The order of the members matters: fReader's initialiser calls Windows(), which goes through
    // fHarness, so the harness has to be declared before the reader. The folder comes first and so
    // outlives the harness.
    std::unique_ptr<testing_support::SimulatorHarness> fHarness = testing_support::createFakeHarness();
    testing_support::ServerWindowHandles fWindow;
    TServerOutputReader fReader{Windows(), 65534};
};

TEST_P(FollowTest, GivesWhatAWholeReadGivesOrNothing)
{
    Show(GetParam().before);
    // The whole read is the starting point from which the reader follows the box.
    fReader.Synchronise(fWindow.output, ReadWhole());
    Show(GetParam().after);
    const std::optional<TServerTextLines> lines = fReader.ReadNewLines(fWindow.output);
    // An unexpected result ends the test here. Where lines are given, they must equal a fresh
    // whole read, not just the lines that were added.
    ASSERT_EQ(lines.has_value(), GetParam().followed);
    if (lines) {
        EXPECT_EQ(LinesOf(*lines), LinesOf(ReadWhole()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowTest, ::testing::ValuesIn(kFollowCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

using ServerOutputReaderTest = FollowTest;

TEST_F(ServerOutputReaderTest, FollowsAGrowingBoxCycleAfterCycleWithinTheCharacterLimit)
{
    // The limit of 200 is small enough for the box to outgrow it within the 30 cycles, so the
    // reader has to drop old lines as it adds new ones.
    TServerOutputReader reader{Windows(), 200};
    QStringList box = Numbered(1, 3);
    Show(Joined(box));
    reader.Synchronise(fWindow.output, ReadWhole());
    for (int cycle = 0; cycle < 30; ++cycle) {
        box << u"Line %1"_s.arg(box.size() + 1);
        Show(Joined(box));
        const std::optional<TServerTextLines> lines = reader.ReadNewLines(fWindow.output);
        ASSERT_TRUE(lines) << cycle;
        // The newest whole lines that fit: as a whole read cut at the limit keeps them.
        qsizetype size = -2;
        QStringList expected;
        for (qsizetype index = box.size() - 1; index >= 0 && size + box[index].size() + 2 <= 200; --index) {
            size += box[index].size() + 2;
            expected.prepend(box[index]);
        }
        EXPECT_EQ(LinesOf(*lines), expected) << cycle;
    }
}

TEST_F(ServerOutputReaderTest, NeedsAWholeReadFirstAndReadsNoOtherWindow)
{
    Show(Joined(Numbered(1, 6)));
    // Without a whole read there is nothing to compare the box with, so the reader gives nothing.
    // The same box is followed once it has been synchronised, and a handle other than the
    // synchronised one is refused.
    EXPECT_FALSE(fReader.ReadNewLines(fWindow.output));
    fReader.Synchronise(fWindow.output, ReadWhole());
    EXPECT_TRUE(fReader.ReadNewLines(fWindow.output));
    EXPECT_FALSE(fReader.ReadNewLines(0));
}

TEST_F(ServerOutputReaderTest, AWholeReadThatDoesNotEndWithTheBoxsLinesIsNotFollowed)
{
    Show(Joined(Numbered(1, 6)));
    fReader.Synchronise(fWindow.output, TServerTextLines(Joined(Numbered(1, 5))));
    EXPECT_FALSE(fReader.ReadNewLines(fWindow.output));
}

} // namespace
