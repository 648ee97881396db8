// The logic of the scheduler window over a throwaway settings folder and a virtual clock: the rows
// with each task's next start (or why it never starts), selection guarded by the checks, new,
// duplicate and delete, and a close that loses nothing, not even what another program wrote.

#include "scheduler/SchedulerEditor.h"

#include "CaseName.h"
#include "LocalTimeZone.h"
#include "platform/VirtualClock.h"
#include "scheduler/NextStartTime.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return TDateTime::fromDateAndTime(QDate(y, m, d), QTime(h, mi, s));
}

// The order matters: a form's ServerIndex counts into this list, so 0 is "Ridge Runners" and 1 is
// "Alps". The blank in "Ridge Runners" also makes its field a quoted one in the file.
const QStringList kServers = {u"Ridge Runners"_s, u"Alps"_s};

// A field of a delimited list as the program writes it: quoted when it holds a blank, a control
// character, a quote or the delimiter.
QString Quoted(const QString& text)
{
    // An empty text has no character that fails the test, so it counts as plain and is written as
    // nothing at all, not as a pair of quotes.
    const bool plain = std::none_of(text.begin(), text.end(),
                                    [](QChar c) { return c.unicode() <= 32 || c == u'"' || c == u';'; });
    // Quotes inside the text are doubled, so a"b becomes "a""b". The replacement works on a copy
    // because QString::replace changes the string it is called on.
    return plain ? text : u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

// A task line as the scheduler file holds it: server, series (start ";" rule) and action "Say something".
QString SayLine(const QString& server, const QString& series, const QString& text = u"hello"_s)
{
    // Only the first semicolon splits the series. "2027-03-10 20:00:00;" gives that start and an
    // empty rule, which stands for a task that runs once.
    const QString start = series.section(u';', 0, 0);
    const QString rule = series.section(u';', 1);
    // Start and rule form a list inside one field, so they are quoted twice: the start gets quotes
    // for its blank, then the joined pair is quoted again and the inner quotes doubled, giving
    // """2027-03-10 20:00:00"";" for a one-time task. The closing tests compare the saved file
    // with this text byte by byte, so every fixed field here must match what the editor writes.
    return Quoted(server) + u";Note;\";;;False\";"_s + Quoted(Quoted(start) + u';' + Quoted(rule)) +
           u";;True;False;False;False;False;False;False;;False;-1;False;1900-01-01;0;6;"_s + Quoted(text) +
           u";False;;False"_s;
}

// Each test gets its own folder, clock and editor. The editor is built on the first call of
// Editor(), so a test writes its file before that call; a later WriteFile acts like another
// program changing the file.
class SchedulerEditorTest : public testing::Test
{
protected:
    // Times and dates in the regional forms of the C locale.
    SchedulerEditorTest() { QLocale::setDefault(QLocale::c()); }

    QString FileName() const { return fDir.filePath(u"Pendrel_Scheduler.dat"_s); }

    // Replaces the whole file. Each line, the last one included, ends in CR LF, which the byte
    // comparisons after a close count on.
    void WriteFile(const QStringList& lines)
    {
        QFile file(FileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    }

    // A missing file and an empty one both give an empty array, so a test that cares about
    // deletion has to ask QFile::exists.
    QByteArray FileBytes() const
    {
        QFile file(FileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TSchedulerEditor& Editor()
    {
        if (!fEditor) {
            fEditor = std::make_unique<TSchedulerEditor>(fDir.path() + u'/', kServers, fClock, false);
            fEditor->OnSave = [this] { ++fSaves; };
            // A file with an unreadable line would fail here, so the test for such lines builds
            // fEditor itself. EXPECT is used because ASSERT cannot stand in a function that
            // returns a value.
            EXPECT_TRUE(fEditor->Load().isEmpty());
        }
        return *fEditor;
    }

    // The row of the task with this index in the file.
    const TSchedulerRow& RowOf(int schedIndex)
    {
        // Rows are in sort order, not file order, so the task is searched by its file index.
        for (const TSchedulerRow& row : Editor().Rows()) {
            if (row.SchedIndex == schedIndex) {
                return row;
            }
        }
        // This only records the failure; the function must still return a reference, so some row
        // has to exist.
        ADD_FAILURE() << "no row for " << schedIndex;
        return Editor().Rows().front();
    }

    // Turns a file index into the row number that Select takes, or -1 when no row shows that task.
    int RowNumberOf(int schedIndex)
    {
        const auto& rows = Editor().Rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].SchedIndex == schedIndex) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Stands before fClock because members are built in order of declaration and the clock's local
    // noon depends on the zone. The CET and CEST texts and the skipped hour also rest on it.
    LocalTimeZone fZone{"Europe/Berlin"};
    QTemporaryDir fDir;
    // Wednesday 10 March 2027, 12:00 local.
    platform::VirtualClock fClock{LocalInstant(At(2027, 3, 10, 12))};
    // Declared after the folder and the clock, so it is destroyed before them.
    std::unique_ptr<TSchedulerEditor> fEditor;
    int fSaves = 0;
};

struct NextStartCase
{
    std::string name;
    QString series;
    // Judged at noon on 10 March 2027: a single start at 20:00 is still ahead and shows its time,
    // one at 11:00 is past and shows the reason instead.
    QString shown;
};

// The fixture already derives from testing::Test, so only the parameter interface is added.
class NextStartColumn : public SchedulerEditorTest, public testing::WithParamInterface<NextStartCase>
{
};

TEST_P(NextStartColumn, ShowsTheNextStartOrWhyThereIsNone)
{
    WriteFile({SayLine(u"Alps"_s, GetParam().series)});
    ASSERT_EQ(Editor().Rows().size(), 1U);
    EXPECT_EQ(Editor().Rows()[0].NextStart.Text, GetParam().shown);
    EXPECT_EQ(Editor().Rows()[0].Action, u"Say something"_s);
    EXPECT_EQ(Editor().Rows()[0].LastRunText, u"never"_s);
}

// The C locale's regional forms: long time "HH:mm:ss t", short date "d MMM yyyy".
INSTANTIATE_TEST_SUITE_P(
    Series, NextStartColumn,
    testing::Values(
        NextStartCase{"OneTimeAhead", u"2027-03-10 20:00:00;"_s, u"20:00:00 CET 10 Mar 2027"_s},
        NextStartCase{"OneTimeOver", u"2027-03-10 11:00:00;"_s, u"never: the start time is over"_s},
        NextStartCase{"WeeklyWithoutWeekday", u"2027-03-01 20:00:00;W1 #4"_s, u"never: no weekday is ticked"_s},
        NextStartCase{"AllRunsDone", u"2027-03-01 20:00:00;D1 #0"_s, u"never: all 0 runs are done"_s},
        NextStartCase{"DayZero", u"2027-03-01 20:00:00;MD1 0- #3"_s, u"never: a month has no day 0"_s},
        NextStartCase{"EndDateOver", u"2027-03-01 20:00:00;D1 20270305T000000Z"_s, u"never: the end date is over"_s},
        // The 31st of every month from 31 January: February's run was on its last day, March has a 31st
        // again, in summer time.
        NextStartCase{"Day31ComesBackAfterFebruary", u"2027-01-31 20:00:00;MD1 31 19000101T000000Z"_s,
                      u"20:00:00 CEST 31 Mar 2027"_s},
        // Summer time begins at 02:00 on 28 March 2027: a run at 02:30 that day happens at 03:00.
        NextStartCase{"SkippedHourRunsWhenTheClockJumps", u"2027-03-28 02:30:00;"_s, u"03:00:00 CEST 28 Mar 2027"_s}),
    CaseName<NextStartCase>);

TEST_F(SchedulerEditorTest, ANewTaskStartsInAnHourWithoutServerOrActionAndCannotBeLeftUntilBothAreChosen)
{
    WriteFile({SayLine(u"Alps"_s, u"2027-03-10 20:00:00;"_s)});
    EXPECT_FALSE(Editor().EditEnabled());
    // An empty result means the step was allowed; a filled one carries the message of the refusal.
    ASSERT_FALSE(Editor().NewTask());
    ASSERT_TRUE(Editor().EditEnabled());
    const TSchedulerForm& form = Editor().Form();
    EXPECT_EQ(form.ServerIndex, -1);
    EXPECT_EQ(form.Action, -1);
    EXPECT_FALSE(form.Repeating);
    EXPECT_EQ(form.StartDate, QDate(2027, 3, 10));
    // One hour after the clock's noon.
    EXPECT_EQ(form.StartTime, QTime(13, 0));

    const auto refused = Editor().Select(RowNumberOf(0));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Message, u"You have to choose a server before you can proceed!"_s);
    EXPECT_EQ(Editor().SelectedRow(), RowNumberOf(1)) << "the selection stays";

    TSchedulerForm chosen = form;
    chosen.ServerIndex = 0;
    Editor().Edit(chosen);
    // The checks run in order: with the server chosen, the missing action is the next thing to
    // hold the selection.
    EXPECT_EQ(Editor().Select(RowNumberOf(0))->Message, u"You have to select a action before you can proceed!"_s);
    chosen.Action = 7;
    Editor().Edit(chosen);
    EXPECT_FALSE(Editor().Select(RowNumberOf(0)));
    EXPECT_EQ(Editor().Form().ServerIndex, 1) << "Alps";
}

TEST_F(SchedulerEditorTest, TickingRepeatingChoosesDailyEndsTomorrowAndTurnsToTheSeries)
{
    WriteFile({SayLine(u"Alps"_s, u"2027-03-10 20:00:00;"_s)});
    std::vector<TSchedulerPage> pages;
    // Set before the selection, so the single entry expected below also shows that selecting a
    // task turns no page.
    Editor().OnShowPage = [&pages](TSchedulerPage page) { pages.push_back(page); };
    ASSERT_FALSE(Editor().Select(0));
    TSchedulerForm form = Editor().Form();
    // Set in the same edit as the tick to show that ticking overrides the pattern with Daily.
    form.Pattern = TSeriesPattern::Weekly;
    form.Repeating = true;
    Editor().Edit(form);
    EXPECT_EQ(Editor().Form().Pattern, TSeriesPattern::Daily);
    EXPECT_EQ(Editor().Form().DailyDays, u"1"_s);
    // Tomorrow is only a proposal: End stays None, and the rule string carries the 1900 date
    // instead of 11 March.
    EXPECT_EQ(Editor().Form().EndOn, QDate(2027, 3, 11));
    EXPECT_EQ(Editor().Form().End, TSeriesEnd::None);
    EXPECT_EQ(pages, std::vector<TSchedulerPage>{TSchedulerPage::Series});
    EXPECT_EQ(Editor().Scheduler().Current()->Serie.RuleString(), u"D1 19000101T000000Z"_s);
    EXPECT_EQ(Editor().Rows()[0].NextStart.Text, u"20:00:00 CET 10 Mar 2027"_s);
}

TEST_F(SchedulerEditorTest, DuplicateCopiesEverythingAndDeleteSelectsTheFollowingTask)
{
    WriteFile({SayLine(u"Alps"_s, u"2027-03-10 20:00:00;D1 #10"_s, u"first"_s),
               SayLine(u"Ridge Runners"_s, u"2027-03-10 21:00:00;"_s, u"second"_s)});
    ASSERT_EQ(RowOf(1).Servername, u"Ridge Runners"_s);
    EXPECT_EQ(RowNumberOf(0), 0) << "sorted by server";
    ASSERT_FALSE(Editor().Select(RowNumberOf(0)));
    ASSERT_FALSE(Editor().DuplicateTask());
    EXPECT_EQ(Editor().Rows().size(), 3U);
    EXPECT_EQ(Editor().Form().SayText, u"first"_s);
    EXPECT_EQ(Editor().Form().EndAfter, u"10"_s);
    EXPECT_EQ(Editor().Scheduler().Count(), 3);

    // The copy is the selected task and the second of two Alps rows, so the Ridge Runners row
    // moves up into its place.
    Editor().DeleteTask();
    ASSERT_TRUE(Editor().EditEnabled());
    EXPECT_EQ(Editor().Form().SayText, u"second"_s) << "the row after the deleted last Alps row";
    // This removes the last row, which has none after it; the selection falls back to the
    // remaining task, which the next call deletes.
    Editor().DeleteTask();
    Editor().DeleteTask();
    EXPECT_FALSE(Editor().EditEnabled()) << "deleting the only task closes the pages";
    EXPECT_FALSE(Editor().CanClear());
    EXPECT_TRUE(Editor().Close().Closed);
    EXPECT_FALSE(QFile::exists(FileName())) << "an empty list deletes the file";
}

TEST_F(SchedulerEditorTest, ClosingWritesTheTasksAndTellsTheController)
{
    WriteFile({SayLine(u"Alps"_s, u"2027-03-10 20:00:00;"_s)});
    ASSERT_FALSE(Editor().Select(0));
    TSchedulerForm form = Editor().Form();
    form.SayText = u"Gates close"_s;
    Editor().Edit(form);
    const auto result = Editor().Close();
    EXPECT_TRUE(result.Closed);
    EXPECT_TRUE(result.Message.isEmpty());
    EXPECT_EQ(fSaves, 1);
    // Comparing the whole file shows that the fields the form did not touch come back exactly as
    // they were read.
    EXPECT_EQ(FileBytes(), (SayLine(u"Alps"_s, u"2027-03-10 20:00:00;"_s, u"Gates close"_s) + u"\r\n"_s).toLatin1());
}

TEST_F(SchedulerEditorTest, AFaultRefusesTheCloseAndLeavesTheFileAlone)
{
    WriteFile({SayLine(u"Alps"_s, u"2027-03-10 11:00:00;"_s)});
    const QByteArray before = FileBytes();
    ASSERT_FALSE(Editor().Select(0));
    TSchedulerForm form = Editor().Form();
    form.Repeating = true;
    Editor().Edit(form);
    // The form is read again after each edit because the editor changes it too. Weekly needs an
    // edit of its own, since the tick before it has just set Daily.
    form = Editor().Form();
    form.Pattern = TSeriesPattern::Weekly;
    Editor().Edit(form);
    form = Editor().Form();
    form.Weekdays = {};
    Editor().Edit(form);
    EXPECT_EQ(Editor().Rows()[0].NextStart.Text, u"never: no weekday is ticked"_s);
    const auto result = Editor().Close();
    EXPECT_FALSE(result.Closed);
    ASSERT_TRUE(result.Fault);
    EXPECT_EQ(result.Fault->Control, u"chkMontag"_s);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(fSaves, 0);
}

TEST_F(SchedulerEditorTest, AFileChangedElsewhereMeanwhileIsKeptBesideTheSavedOne)
{
    WriteFile({SayLine(u"Alps"_s, u"2027-03-10 20:00:00;"_s)});
    // Loads the file now, so that the write below happens behind the editor's back.
    Editor();
    const QString theirs = SayLine(u"Alps"_s, u"2027-03-10 22:00:00;"_s, u"theirs"_s);
    WriteFile({theirs});
    ASSERT_FALSE(Editor().Select(0));
    const auto result = Editor().Close();
    ASSERT_TRUE(result.Closed);
    // The name carries the virtual clock's time, 12:00:00 on 10 March 2027, which never moves in
    // this test.
    const QString kept = fDir.filePath(u"Pendrel_Scheduler (changed elsewhere 20270310-120000).dat"_s);
    EXPECT_EQ(result.Message, u"Another program changed the scheduler file while this window was open. Its version "
                              u"was kept as \"%1\" (Import takes tasks from it); the tasks of this window were saved."_s
                                  .arg(QDir::toNativeSeparators(kept)));
    QFile other(kept);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), (theirs + u"\r\n"_s).toLatin1());
    EXPECT_EQ(FileBytes(), (SayLine(u"Alps"_s, u"2027-03-10 20:00:00;"_s) + u"\r\n"_s).toLatin1());
}

TEST_F(SchedulerEditorTest, AnUnreadableLineIsReportedKeptAndWrittenBackUnchanged)
{
    const QString broken = u"Alps;only;three"_s;
    WriteFile({broken, SayLine(u"Alps"_s, u"2027-03-10 20:00:00;"_s)});
    // Later calls of Editor() find this object and return it without loading again.
    fEditor = std::make_unique<TSchedulerEditor>(fDir.path() + u'/', kServers, fClock, false);
    EXPECT_EQ(fEditor->Load().size(), 1);
    ASSERT_EQ(fEditor->Rows().size(), 2U);
    // The unreadable line keeps its place in the file order, so it is task 0 and the good line is
    // task 1.
    EXPECT_EQ(RowOf(0).NextStart.Text, u"never: the stored line cannot be read"_s);
    ASSERT_TRUE(fEditor->Close().Closed);
    EXPECT_TRUE(FileBytes().startsWith((broken + u"\r\n"_s).toLatin1()));
}

TEST_F(SchedulerEditorTest, HeadersSortAndASecondClickReverses)
{
    // The file order B, A, C matches none of the orders expected below, so each of them must come
    // from sorting.
    WriteFile({SayLine(u"B"_s, u"2027-03-10 13:00:00;"_s), SayLine(u"A"_s, u"2027-03-10 20:00:00;"_s),
               SayLine(u"C"_s, u"2027-03-10 11:00:00;"_s)});
    const auto servers = [this] {
        QStringList names;
        for (const auto& row : Editor().Rows()) {
            names << row.Servername;
        }
        return names;
    };
    EXPECT_EQ(servers(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    Editor().SortBy(TSchedulerColumn::NextStart);
    // Ascending by start: C was over at 11:00, B follows at 13:00 and A at 20:00.
    EXPECT_EQ(servers(), (QStringList{u"C"_s, u"B"_s, u"A"_s})) << "a start that is over counts lowest";
    Editor().SortBy(TSchedulerColumn::NextStart);
    EXPECT_EQ(servers(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
}

TEST_F(SchedulerEditorTest, ImportAppendsOrReplacesAndExportAddsTheExtension)
{
    WriteFile({SayLine(u"Alps"_s, u"2027-03-10 20:00:00;"_s)});
    ASSERT_FALSE(Editor().Select(0));
    const QString exported = fDir.filePath(u"copy"_s);
    ASSERT_TRUE(Editor().Export(exported));
    ASSERT_TRUE(QFile::exists(exported + u".dat"_s));
    EXPECT_TRUE(Editor().Import(exported + u".dat"_s, false).isEmpty());
    // The imported task equals the one already there and is still added, not dropped as a
    // duplicate.
    EXPECT_EQ(Editor().Rows().size(), 2U);
    EXPECT_TRUE(Editor().EditEnabled()) << "appending keeps the selection";
    EXPECT_TRUE(Editor().Import(exported + u".dat"_s, true).isEmpty());
    EXPECT_EQ(Editor().Rows().size(), 1U);
    // Replacing removes the task that was selected, so nothing is left to edit until a row is
    // chosen.
    EXPECT_FALSE(Editor().EditEnabled());
}

} // namespace
