/*
 * Runs the scheduler against real files in a temporary folder and against a clock that the tests
 * set by hand. Lines are written as raw text, loaded, walked with the cursor, saved and read again
 * by a second scheduler, which stands for a restart of the program because it shares nothing with
 * the first but the folder and the clock. Start times come from the clock and the recorded runs
 * together, so tests set the clock before they ask for the next start. The last tests cover the
 * action numbers and the settings file that decides whether passwords are encoded.
 */
#include "scheduler/Scheduler.h"

#include "CaseName.h"
#include "LocalTimeZone.h"
#include "platform/Registry.h"
#include "platform/VirtualClock.h"
#include "scheduler/NextStartTime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return TDateTime::fromDateAndTime(QDate(y, m, d), QTime(h, mi, s));
}

// The example line of an evening race: a local flight plan every day at 20:00 for ten runs.
const QString kEveningRace =
    QStringLiteral("\"Server 1\";\"Evening race\";\";;;False\";\"\"\"15.03.2012 20:00:00\"\";\"\"D1 "
                   "#10\"\"\";C:\\Flights\\race.fpl;"
                   "True;True;False;False;False;False;False;;False;-1;False;01.01.1900;0;0;;False;;False");

// Gives each test its own folder, time zone and clock, so that saved files and recorded runs do
// not leak into the next test.
class SchedulerFile : public testing::Test
{
protected:
    // ItemIsStarted() records runs without being told a file name. Tests that reload after it
    // therefore depend on this being the name the scheduler itself uses in its folder.
    QString fileName() const { return fDir.path() + QStringLiteral("/Pendrel_Scheduler.dat"); }

    void writeFile(const QStringList& lines)
    {
        QFile file(fileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }

    // EXPECT_TRUE is used because the ASSERT macros need a function that returns void. The text
    // after the final line end is an empty piece, which removeLast() drops: two saved lines split
    // into three pieces. A file without that final line end would lose a real line here.
    QStringList fileLines()
    {
        QFile file(fileName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }

    std::unique_ptr<TScheduler> scheduler(bool encode = true)
    {
        return std::make_unique<TScheduler>(fDir.path() + QLatin1Char('/'), fClock, encode);
    }

    // Has to stand before fClock: members are initialised in the order of their declaration, and
    // LocalInstant() needs the time zone to turn noon of 2 May 2026 into an instant.
    LocalTimeZone fZone{"Europe/Berlin"};
    QTemporaryDir fDir;
    platform::VirtualClock fClock{LocalInstant(At(2026, 5, 2, 12))};
};

TEST_F(SchedulerFile, ReadsTheRegionalExampleLine)
{
    writeFile({kEveningRace});
    auto s = scheduler();
    // The second argument asks for an empty list before loading; without it the lines are
    // appended. The result holds one message for a line that could not be read, so an empty list
    // means success.
    EXPECT_TRUE(s->LoadFromFile(fileName(), true).isEmpty());
    ASSERT_EQ(s->Count(), 1);
    s->First();
    const TSchedItem& item = *s->Current();
    EXPECT_EQ(item.Servername, QStringLiteral("Server 1"));
    EXPECT_EQ(item.Description, QStringLiteral("Evening race"));
    EXPECT_EQ(item.Serie.StartTime, At(2012, 3, 15, 20));
    EXPECT_EQ(item.Serie.RuleString(), QStringLiteral("D1 #10"));
    EXPECT_EQ(item.Filename, QStringLiteral("C:\\Flights\\race.fpl"));
    EXPECT_TRUE(item.StopServerAfterThisFlight && item.FlightPlanFile && !item.FlightPlanFTP);
    // The field holds 01.01.1900, which stands for "has not run yet" and not for a real date.
    EXPECT_TRUE(item.LastRun.isNever());
    EXPECT_EQ(item.Action, 0);
    EXPECT_FALSE(item.RestartPND);
}

TEST_F(SchedulerFile, WritesAPortableLineThatReadsBackTheSame)
{
    auto s = scheduler();
    s->CreateItem();
    TSchedItem& item = *s->Current();
    // Quotes, a semicolon and a letter outside ASCII in one name: the first two have to be quoted
    // in the line, and the third has to survive the file's encoding.
    item.Servername = QStringLiteral("Server \"1\"; Zürich");
    item.Serie.SetDelimitedText(QStringLiteral("2012-03-15 20:00:00;\"W2 MO FR #4\""));
    item.FTP.Server = QStringLiteral("ftp.example.org:21");
    item.FTP.Password = QStringLiteral("secret");
    item.NewPassword = QStringLiteral("race");
    item.UseNewPassword = item.RestartPND = true;
    item.LastRun = At(2012, 3, 16, 20, 0, 5);
    item.RunCount = 2;
    item.Action = 7;
    // A copy, because item refers into the list of the scheduler that is about to save.
    const TSchedItem written = item;
    ASSERT_TRUE(s->SaveToFile(fileName()));
    const QString line = fileLines().value(0);
    EXPECT_TRUE(line.contains(QStringLiteral("2012-03-16 20:00:05"))) << line.toStdString();
    // A fixed text notices a change in the scrambling itself, which reading back with the same
    // code would not reveal.
    EXPECT_TRUE(line.contains(QStringLiteral(";114F97F99F101F;"))) << "the new password is scrambled";
    EXPECT_FALSE(line.contains(QStringLiteral("secret")));
    auto reread = scheduler();
    EXPECT_TRUE(reread->LoadFromFile(fileName(), true).isEmpty());
    reread->First();
    EXPECT_EQ(*reread->Current(), written);
}

TEST_F(SchedulerFile, LineWithoutTheLastFieldReadsWithoutRestart)
{
    QString older = kEveningRace;
    // Cuts the last of 23 fields and leaves 22, the smallest number the reader accepts.
    older.chop(QStringLiteral(";False").size());
    writeFile({older});
    auto s = scheduler();
    EXPECT_TRUE(s->LoadFromFile(fileName(), true).isEmpty());
    s->First();
    ASSERT_NE(s->Current(), nullptr);
    EXPECT_FALSE(s->Current()->RestartPND);
}

struct BadLineCase
{
    const char* name;
    QString line;
    QString message;
};

// Takes the parameter through WithParamInterface because SchedulerFile already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class BadSchedulerLine : public SchedulerFile, public testing::WithParamInterface<BadLineCase>
{
};

// A bad line costs that line only: it is reported, never runs, and the next save keeps it.
TEST_P(BadSchedulerLine, IsReportedAndKeptWhileTheOtherLinesLoad)
{
    const BadLineCase& c = GetParam();
    QString second = kEveningRace;
    second.replace(QStringLiteral("Server 1"), QStringLiteral("Server 2"));
    // The bad line stands in the middle, so the third item shows that loading goes on after it.
    writeFile({kEveningRace, c.line, second});
    auto s = scheduler();
    const QStringList errors = s->LoadFromFile(fileName(), true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Pendrel_Scheduler.dat, line 2: ")))
        << errors.front().toStdString();
    EXPECT_TRUE(errors.front().contains(c.message)) << errors.front().toStdString();
    // The unreadable line takes a place in the list, which keeps the positions of its neighbours
    // and the order of the lines on saving.
    ASSERT_EQ(s->Count(), 3);
    s->GoToIndex(2);
    EXPECT_EQ(s->Current()->Servername, QStringLiteral("Server 2"));
    s->GoToIndex(1);
    // With no next start the item cannot come due, whatever the clock says.
    EXPECT_TRUE(s->NextStartTime().isNever());
    ASSERT_TRUE(s->SaveToFile(fileName()));
    EXPECT_EQ(fileLines().value(1), c.line);
    EXPECT_EQ(fileLines().size(), 3);
}

// Works for fields 5 to 23. Splitting at every semicolon gives 27 pieces, since the FTP field
// falls into 4 and the series into 2. Field 6 is therefore piece 27 - 24 + 6 = 9, counted from 0.
QString WithField(int field, const QString& value)
{
    QStringList fields = kEveningRace.split(QLatin1Char(';'));
    // The FTP and series fields hold delimiters of their own: count from the end.
    fields[fields.size() - 24 + field] = value; // field counts from 1
    return fields.join(QLatin1Char(';'));
}

// Several values have the right shape and fail by their content: 31 February, a month 13 in the
// end date, a day 35, and a run count of eleven digits, beyond the 2147483647 of a 32-bit integer.
// The short FTP field has two parts where four are needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSchedulerLine,
    testing::Values(
        BadLineCase{"Truncated", kEveningRace.left(60), QStringLiteral("fields, 22 or more expected")},
        BadLineCase{"BooleanIsAWord", WithField(6, QStringLiteral("Yes")),
                    QStringLiteral("field 6: \"Yes\" is not a Boolean")},
        BadLineCase{"HugeRunCount", WithField(18, QStringLiteral("99999999999")),
                    QStringLiteral("field 18: \"99999999999\" is not an integer")},
        BadLineCase{"ImpossibleLastRun", WithField(17, QStringLiteral("31.02.2012")),
                    QStringLiteral("field 17: \"31.02.2012\" is not a date and time")},
        BadLineCase{"ImpossibleEndDate",
                    QString(kEveningRace).replace(QStringLiteral("#10"), QStringLiteral("20121331T000000Z")),
                    QStringLiteral("not a valid end date")},
        BadLineCase{"ImpossibleStartTime",
                    QString(kEveningRace).replace(QStringLiteral("15.03.2012"), QStringLiteral("35.03.2012")),
                    QStringLiteral("not a valid date and time")},
        BadLineCase{
            "ShortFtpField",
            QString(kEveningRace).replace(QStringLiteral("\";;;False\""), QStringLiteral("\";False\"")),
            QStringLiteral("fewer than four fields")},
        BadLineCase{"BinaryBytes", QStringLiteral("\x01\x02\xff\xfe;\x7f\x03;\x05"),
                    QStringLiteral("fields, 22 or more expected")}),
    CaseName<BadLineCase>);

// Older files in a regional form with two-digit years were written in this century.
TEST_F(SchedulerFile, TwoDigitYearsReadInThisCentury)
{
    QString older = kEveningRace;
    older.replace(QStringLiteral("15.03.2012"), QStringLiteral("15.03.12"))
        .replace(QStringLiteral("01.01.1900"), QStringLiteral("\"16.03.12 20:00:05\""));
    QString never = kEveningRace;
    // Read by the rule for two-digit years this would be 1 January 2000. It has to count as
    // "never", being the short form of 01.01.1900.
    never.replace(QStringLiteral("01.01.1900"), QStringLiteral("01.01.00"));
    writeFile({older, never});
    auto s = scheduler();
    EXPECT_TRUE(s->LoadFromFile(fileName(), true).isEmpty());
    ASSERT_EQ(s->Count(), 2);
    s->First();
    EXPECT_EQ(s->Current()->Serie.StartTime, At(2012, 3, 15, 20));
    EXPECT_EQ(s->Current()->LastRun, At(2012, 3, 16, 20, 0, 5));
    s->Next();
    EXPECT_TRUE(s->Current()->LastRun.isNever()) << "the empty date written with a two-digit year";
}

// A start time that the spring clock change skips loads, and the item runs once, at the moment the
// clock jumps past it (03:00 summer time); a daily series goes on at its own time.
TEST_F(SchedulerFile, StartInTheSpringGapRunsWhenTheClockJumpsPastIt)
{
    QString once = kEveningRace;
    once.replace(QStringLiteral("15.03.2012 20:00:00"), QStringLiteral("2027-03-28 02:30:00"))
        .replace(QStringLiteral(";\"\"D1 #10\"\""), QStringLiteral(";")); // not repeating
    QString daily = kEveningRace;
    daily.replace(QStringLiteral("15.03.2012 20:00:00"), QStringLiteral("28.03.2027 02:30:00"))
        .replace(QStringLiteral("Server 1"), QStringLiteral("Server 2"));
    writeFile({once, daily});
    auto s = scheduler();
    EXPECT_TRUE(s->LoadFromFile(fileName(), true).isEmpty());
    ASSERT_EQ(s->Count(), 2);

    std::vector<std::pair<QString, std::int64_t>> runs;
    // 23:00 UTC on 27 March is midnight in Berlin. The two days polled end at 01:00 summer time on
    // 30 March, before the daily series would start a third time.
    const std::int64_t from = QDateTime(QDate(2027, 3, 27), QTime(23, 0), Qt::UTC).toMSecsSinceEpoch();
    // Polls in steps of 5 seconds. The jump at 01:00 UTC lies exactly 7200 seconds after the
    // beginning, so a step falls on it and the expected times can be compared to the millisecond.
    for (std::int64_t now = from; now < from + 2 * 86400000LL; now += 5000) {
        fClock.setUtcMilliseconds(now);
        for (s->First(); !s->SchedEof(); s->Next()) {
            if (s->IsStartingNow(s->NextStartTime())) {
                runs.emplace_back(s->Current()->Servername, now);
                // Reports the run with the local time of this step. A start repeated in a later
                // step would appear as an extra entry in runs and fail the comparison.
                s->ItemIsStarted(
                    TDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime)));
            }
        }
    }
    const auto utc = [](int d, int h) {
        return QDateTime(QDate(2027, 3, d), QTime(h, 0), Qt::UTC).toMSecsSinceEpoch();
    };
    // On 28 March the clock goes from 02:00 to 03:00, so 02:30 does not exist and both items start
    // at 01:00 UTC, in list order. The next day 02:30 summer time is 00:30 UTC.
    const std::vector<std::pair<QString, std::int64_t>> expected = {
        {QStringLiteral("Server 1"), utc(28, 1)}, // 03:00 summer time
        {QStringLiteral("Server 2"), utc(28, 1)},
        {QStringLiteral("Server 2"), utc(29, 0) + 1800000}, // 02:30 summer time
    };
    EXPECT_EQ(runs, expected);
}

TEST_F(SchedulerFile, LoneCarriageReturnsEndLines)
{
    QString second = kEveningRace;
    second.replace(QStringLiteral("Server 1"), QStringLiteral("Server 2"));
    QString third = kEveningRace;
    third.replace(QStringLiteral("Server 1"), QStringLiteral("Server 3"));
    QFile file(fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand because writeFile() would put a carriage return and line feed after each
    // line. The separators are a lone carriage return and then a mixed run of both characters,
    // whose empty lines must not become items.
    file.write((kEveningRace + QStringLiteral("\r") + second + QStringLiteral("\r\r\n\n") + third +
                QStringLiteral("\r"))
                   .toLatin1());
    // Flushes the buffered text; the scheduler opens the file by itself.
    file.close();
    auto s = scheduler();
    EXPECT_TRUE(s->LoadFromFile(fileName(), true).isEmpty());
    ASSERT_EQ(s->Count(), 3);
    QStringList names;
    for (s->First(); !s->SchedEof(); s->Next()) {
        names.append(s->Current()->Servername);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Server 1"), QStringLiteral("Server 2"),
                                  QStringLiteral("Server 3")}));
}

// A line end inside a text would split its item in two on reading: it is saved as a blank, and the
// runs of the item are still its own after loading.
TEST_F(SchedulerFile, LineEndsInsideTextsAreSavedAsBlanks)
{
    auto s = scheduler();
    s->CreateItem();
    // Each line end character becomes one blank, so the pair after "first" leaves two blanks and
    // the others one.
    s->Current()->Description = QStringLiteral("first\r\nsecond\rthird\nfourth");
    s->Current()->FTP.Login = QStringLiteral("me\r");
    ASSERT_TRUE(s->SaveToFile(fileName()));
    // No SaveToFile() follows, so this call itself has to bring the run to disk for the checks on
    // LastRun and RunCount to hold.
    s->ItemIsStarted(At(2026, 5, 2, 12));
    auto reread = scheduler();
    EXPECT_TRUE(reread->LoadFromFile(fileName(), true).isEmpty());
    ASSERT_EQ(reread->Count(), 1);
    reread->First();
    EXPECT_EQ(reread->Current()->Description, QStringLiteral("first  second third fourth"));
    EXPECT_EQ(reread->Current()->FTP.Login, QStringLiteral("me "));
    EXPECT_EQ(reread->Current()->LastRun, At(2026, 5, 2, 12));
    EXPECT_EQ(reread->Current()->RunCount, 1);
}

TEST_F(SchedulerFile, EmptyListDeletesTheFileAndBlankLinesLoadNothing)
{
    writeFile({QString(), QStringLiteral("  \t"), QString()});
    auto s = scheduler();
    EXPECT_TRUE(s->LoadFromFile(fileName(), true).isEmpty());
    EXPECT_EQ(s->Count(), 0);
    // Saving an empty list succeeds and removes the file instead of leaving an empty one behind.
    EXPECT_TRUE(s->SaveToFile(fileName()));
    EXPECT_FALSE(QFile::exists(fileName()));
    EXPECT_TRUE(s->LoadFromFile(fileName(), true).isEmpty()) << "a missing file is no error";
}

TEST_F(SchedulerFile, ImportAppendsWithoutClean)
{
    writeFile({kEveningRace});
    auto s = scheduler();
    s->LoadFromFile(fileName(), true);
    // Loads the same line again without clearing. Duplicates are not merged, so the list grows to
    // two.
    s->LoadFromFile(fileName(), false);
    EXPECT_EQ(s->Count(), 2);
    s->LoadFromFile(fileName(), true);
    EXPECT_EQ(s->Count(), 1);
}

// A series with an end count must not run its count again after the program restarts.
TEST_F(SchedulerFile, RunsSurviveARestart)
{
    writeFile({QString(kEveningRace).replace(QStringLiteral("#10"), QStringLiteral("#2"))});
    auto first = scheduler();
    first->LoadFromFile(fileName(), true);
    first->First();
    // Two seconds after the start, 20:00 is still given as the next start, so a poll that comes a
    // little late does not skip the run.
    fClock.setUtcMilliseconds(LocalInstant(At(2026, 5, 2, 20, 0, 2)));
    ASSERT_EQ(first->NextStartTime(), At(2026, 5, 2, 20));
    first->ItemIsStarted(At(2026, 5, 2, 20, 0, 2));
    first->ItemIsStarted(At(2026, 5, 3, 20, 0, 2)); // the second run, a day later

    auto afterRestart = scheduler();
    afterRestart->LoadFromFile(fileName(), true);
    afterRestart->First();
    EXPECT_EQ(afterRestart->Current()->RunCount, 2);
    EXPECT_EQ(afterRestart->Current()->LastRun, At(2026, 5, 3, 20, 0, 2));
    // Noon on 4 May, before the daily start at 20:00. Nothing is due because both runs of the
    // series are used up, and not because the time has passed.
    fClock.setUtcMilliseconds(LocalInstant(At(2026, 5, 4, 12)));
    EXPECT_TRUE(afterRestart->NextStartTime().isNever());

    // Saving the list (as the scheduler window does) with a count reset by hand makes that the truth.
    afterRestart->Current()->RunCount = 0;
    afterRestart->Current()->LastRun = TDateTime::never();
    // The saved values must win over the runs recorded earlier. Otherwise the count would return
    // to 2 after the next load and the series would stay finished.
    ASSERT_TRUE(afterRestart->SaveToFile(fileName()));
    auto again = scheduler();
    again->LoadFromFile(fileName(), true);
    again->First();
    EXPECT_EQ(again->Current()->RunCount, 0);
    EXPECT_EQ(again->NextStartTime(), At(2026, 5, 4, 20));
}

TEST_F(SchedulerFile, CursorWalksEveryItemOnceAndDeleteKeepsItInRange)
{
    auto s = scheduler();
    // On an empty list there is no current item: the index is -1 and the end is reached at once,
    // so the usual loop does not run.
    s->First();
    EXPECT_EQ(s->Index(), -1);
    EXPECT_TRUE(s->SchedEof());
    for (const char* name : {"a", "b", "c"}) {
        s->CreateItem();
        s->Current()->Servername = QLatin1String(name);
    }
    QString walked;
    for (s->First(); !s->SchedEof(); s->Next()) {
        walked += s->Current()->Servername;
    }
    EXPECT_EQ(walked, QStringLiteral("abc"));
    // The walk ends with the cursor on the last item, not behind it, so the end is known from
    // SchedEof() and not from the index.
    EXPECT_EQ(s->Index(), 2);
    s->GoToIndex(7);
    EXPECT_EQ(s->Index(), 2);
    // Removes "c" at index 2 and moves the cursor back to "b". Deleting item 0 afterwards shifts
    // "b" from index 1 to 0, and the cursor follows it.
    s->DeleteItem();
    EXPECT_EQ(s->Index(), 1);
    s->DeleteItem(0);
    EXPECT_EQ(s->Index(), 0);
    EXPECT_EQ(s->Current()->Servername, QStringLiteral("b"));
    s->CreateItem();
    s->AssignItem(0);
    EXPECT_EQ(s->Current()->Servername, QStringLiteral("b"));
}

TEST(SchedulerActions, TextsAndTheActionOfTheSettings)
{
    // The old entry has to vanish: 8 texts are expected afterwards, not 9.
    QStringList texts{QStringLiteral("old")};
    TScheduler::FillWithActions(texts);
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts.front(), QStringLiteral("Start a flight"));
    EXPECT_EQ(texts.back(), QStringLiteral("Restart Pendrel"));
    EXPECT_EQ(TScheduler::GetActionDescription(8), QStringLiteral("Please select a valid action!"));
    EXPECT_EQ(TScheduler::GetActionDescription(-1), QStringLiteral("Please select a valid action!"));

    // Where a case sets flags of two actions, the higher number wins: a closing flag beats a
    // flight plan (1 over 0), and a restart beats a text to say (7 over 6).
    const struct
    {
        std::function<void(TSchedItem&)> set;
        int action;
    } cases[] = {
        {[](TSchedItem&) {}, -1},
        {[](TSchedItem& i) { i.FlightPlanFTP = true; }, 0},
        {[](TSchedItem& i) { i.ForceCloseServer = true; }, -1}, // force alone names no action
        {[](TSchedItem& i) { i.CloseServer = i.FlightPlanFile = true; }, 1},
        {[](TSchedItem& i) { i.Hibernate = true; }, 2},
        {[](TSchedItem& i) { i.ChangeName = QStringLiteral("x"), i.ShutdownPC = true; }, 3},
        {[](TSchedItem& i) { i.UseMultipleServers = true; }, 4},
        {[](TSchedItem& i) { i.StopAfterOneFlight = i.UseMultipleServers = true; }, 5},
        {[](TSchedItem& i) { i.SayText = QStringLiteral("hi"), i.StopAfterOneFlight = true; }, 6},
        {[](TSchedItem& i) { i.RestartPND = true, i.SayText = QStringLiteral("hi"); }, 7},
    };
    platform::VirtualClock clock;
    TScheduler s(QStringLiteral("/nonexistent/"), clock, false);
    EXPECT_EQ(s.GetActionIndex(), -1);
    for (const auto& c : cases) {
        // A new item for each case, so that flags of the case before cannot decide the result.
        s.CreateItem();
        c.set(*s.Current());
        EXPECT_EQ(s.GetActionIndex(), c.action);
    }
}

TEST(SchedulerEncodeFlag, FollowsTheSettingsFile)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Pendrel.ini"));
    // A missing file and a missing key differ: without a file passwords are not encoded, while a
    // file without the key turns encoding on. The key is worded negatively, so 1 yields false.
    EXPECT_FALSE(TScheduler::ReadEncodeFlag(settings)) << "no settings file";
    const struct
    {
        QByteArray content;
        bool encode;
    } cases[] = {{"[Scheduler]\r\nDontEncodePasswords=1\r\n", false},
                 {"[Scheduler]\r\nDontEncodePasswords=0\r\n", true},
                 {"[Other]\r\n", true}};
    for (const auto& c : cases) {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_EQ(TScheduler::ReadEncodeFlag(settings), c.encode) << c.content.toStdString();
    }
}

// Answers for one root, key and value name and returns nothing for other lookups, so a search in
// the wrong place fails the test. An empty folder stands for a value that is not there.
class InstallDirRegistry final : public platform::Registry
{
public:
    explicit InstallDirRegistry(QString folder) : fFolder(std::move(folder)) {}
    std::optional<std::u16string> readString(platform::RegistryRoot root, const std::u16string& key,
                                             const std::u16string& valueName) const override
    {
        if (fFolder.isEmpty() || root != platform::RegistryRoot::CurrentUser || key != u"SOFTWARE\\Pendrel" ||
            valueName != u"InstallDir") {
            return std::nullopt;
        }
        return fFolder.toStdU16String();
    }

private:
    QString fFolder;
};

// The file is closed when the function returns, which puts the content on disk before the caller
// reads it. A failed assertion leaves this helper only, not the calling test.
void WriteSettings(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(SchedulerEncodeFlag, TheSettingsFileIsFoundInTheFolderElseWhereTheRegistryPoints)
{
    QTemporaryDir own;
    QTemporaryDir installed;
    WriteSettings(installed.filePath(QStringLiteral("Pendrel.ini")), "[Scheduler]\r\nDontEncodePasswords=1\r\n");
    const QString ownPath = own.path() + QLatin1Char('/');

    EXPECT_EQ(TScheduler::FindSettingsFile(ownPath, InstallDirRegistry({})), QString()) << "neither file";
    EXPECT_EQ(TScheduler::FindSettingsFile(ownPath, InstallDirRegistry(installed.path())),
              installed.filePath(QStringLiteral("Pendrel.ini")));
    EXPECT_FALSE(TScheduler::ReadEncodeFlag(TScheduler::FindSettingsFile(ownPath, InstallDirRegistry(installed.path()))));

    // The two files hold opposite flags, so the result of ReadEncodeFlag() also shows which of
    // them was read: false for the installed one, true for this one.
    WriteSettings(own.filePath(QStringLiteral("Pendrel.ini")), "[Scheduler]\r\nDontEncodePasswords=0\r\n");
    const QString found = TScheduler::FindSettingsFile(ownPath, InstallDirRegistry(installed.path()));
    EXPECT_EQ(found, own.filePath(QStringLiteral("Pendrel.ini"))) << "the folder's own file comes first";
    EXPECT_TRUE(TScheduler::ReadEncodeFlag(found));
}

} // namespace
