/*
 * Exercises the task list against real flight plan files in a temporary folder, checking which
 * task runs next, how tasks are counted, limited, cleaned up, saved and loaded, and how a plan is
 * rewritten for a race and put back. The fixture owns the folder, the configuration and an
 * in-memory list box, and each list built in a test works on all three. A run is played by
 * ChangeActiveTask and ended by ServerStopped, by another task becoming active, or by the list
 * being destroyed. Destroying a list also saves it to the server folder, where the next list in
 * the same test picks it up.
 */
#include "flightplans/FPLExtraConfigFile.h"
#include "flightplans/TaskFile.h"
#include "flightplans/TaskList.h"

#include "core/FileFunctions.h"
#include "core/ListBoxView.h"
#include "settings/PendrelConfigFile.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

class TaskListTest : public ::testing::Test
{
protected:
    // The folders must exist before the first list is built, because a list reads the server
    // folder on construction and saves there on destruction. The file names given to the server
    // program are looked up below the plan folder, including its subfolder.
    TaskListTest() : fConfig(fFolder.path(), false)
    {
        QDir(fFolder.path()).mkpath(u"plans/sub"_s);
        QDir(fFolder.path()).mkpath(u"server"_s);
        fConfig.Configuration.FlightplanDirectories = {fFolder.filePath(u"plans"_s)};
        TDedicatedServerConfig server;
        server.Path = fFolder.filePath(u"server"_s);
        fConfig.Configuration.DedicatedServers = {server};
    }

    // Copies the sample plan on the first call for a name and afterwards just returns the path. A
    // test can therefore change the file and call this again without losing the change.
    QString plan(const QString& name) const
    {
        const QString path = fFolder.filePath(u"plans/"_s + name);
        if (!QFile::exists(path)) {
            QFile::copy(testDataPath(u"flightplans/race_task.fpl"_s), path);
            // A copy takes over the permissions of its source, so a read-only sample would give a
            // plan that cannot be rewritten or appended to.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        return path;
    }
    // Lists alive at the same time share the one list box and configuration, so what the box shows
    // is the work of whichever list wrote to it last.
    std::unique_ptr<TTaskList> list() { return std::make_unique<TTaskList>(fListBox, fConfig, 0); }
    std::unique_ptr<TTaskList> listOf(std::initializer_list<QString> names)
    {
        auto tasks = list();
        for (const QString& name : names) {
            // The position -1 appends, so the ids follow the order of the names, starting at 0
            // when the list opened empty.
            tasks->AddTask(name, plan(name), -1, false, false);
        }
        return tasks;
    }

    // Declaration order matters: the configuration is built from the folder's path, so the folder
    // has to be constructed first.
    QTemporaryDir fFolder;
    TPendrelConfigFile fConfig;
    TMemoryListBox fListBox;
};

TEST_F(TaskListTest, TheNextTaskComesAfterTheRunningOneAndSkipsThoseThatMayNotRunAgain)
{
    struct Case
    {
        const char* what;
        int taskCount;
        int running;
        std::vector<int> usedUp; // tasks limited to one run that have had it
        int expected;
    };
    // Each search begins after the running task, wraps at the end and tries the running task last.
    // With three tasks, 1 running and 2 used up, it passes 2 and returns 0; with 0 and 2 used up
    // it comes back round to 1.
    const Case cases[] = {
        {"after the first", 3, 0, {}, 1},
        {"wraps around", 3, 2, {}, 0},
        {"a single task", 1, 0, {}, 0},
        {"skips a used-up task", 3, 1, {2}, 0},
        {"none can run again", 3, 1, {0, 1, 2}, -1},
        {"only the running one can", 3, 1, {0, 2}, 1},
    };
    for (const Case& c : cases) {
        auto tasks = list();
        for (int i = 0; i < c.taskCount; ++i) {
            tasks->AddTask(u"t%1.fpl"_s.arg(i), plan(u"t%1.fpl"_s.arg(i)), -1, false, false);
        }
        for (const int id : c.usedUp) {
            // Becoming active counts as a run, so the limit of 1 set next is already reached.
            tasks->ChangeActiveTask(id);
            tasks->SetRunAllowed(id, 1);
        }
        // This must follow the loop above, which itself moves the active task. In the case where
        // nothing can run again, task 1 gets a second run here and is still over its limit.
        tasks->ChangeActiveTask(c.running);
        EXPECT_EQ(tasks->GetNextTask(), c.expected) << c.what;
        // Emptied before the destructor saves it. Otherwise the next case would open with these
        // tasks already in its list, and its counts and ids would be off.
        tasks->Clear(false);
    }
}

TEST_F(TaskListTest, WithNothingRunningPlayedOrSelectedThereIsNoNextTask)
{
    auto tasks = listOf({u"a.fpl"_s, u"b.fpl"_s});
    EXPECT_EQ(tasks->GetNextTask(), 1) << "the first line is selected when tasks are added";
    // With the selection gone too, the search has no line to start from, and -1 says so.
    fListBox.select(-1);
    EXPECT_EQ(tasks->GetNextTask(), -1);
    tasks->ChangeActiveTask(0);
    // Stopping clears the running task but its place is remembered, so the search goes on from 0
    // to 1.
    tasks->ServerStopped();
    EXPECT_EQ(tasks->GetNextTask(), 1) << "after the last played one";
}

TEST_F(TaskListTest, AHandedOverListIsConsumedInItsOrder)
{
    auto tasks = listOf({u"own.fpl"_s});
    for (const QString& name : {u"first.fpl"_s, u"second.fpl"_s, u"third.fpl"_s}) {
        tasks->AddTask(name, plan(name), -1, true, true);
    }
    tasks->ChangeActiveTask(1);
    tasks->ServerStopped();
    tasks->CleanUpTaskList(true);
    ASSERT_EQ(tasks->TaskCount(), 3);
    // Removing "first" from place 1 moves "second" into that place. Counting on from the old place
    // would give 2, which is now "third", so the remembered place has to step back with the
    // removal.
    EXPECT_EQ(tasks->GetTaskDisplayName(tasks->GetNextTask()), u"second"_s);

    tasks->ChangeActiveTask(tasks->GetNextTask());
    tasks->ServerStopped();
    tasks->CleanUpTaskList(true);
    EXPECT_EQ(tasks->GetTaskDisplayName(tasks->GetNextTask()), u"third"_s);
}

TEST_F(TaskListTest, AutomaticTasksStayWithoutCleanUpAndGoWithIt)
{
    auto tasks = listOf({u"own.fpl"_s});
    tasks->AddTask(u"auto.fpl"_s, plan(u"auto.fpl"_s), -1, true, false);
    tasks->ChangeActiveTask(1);
    // A clean-up during the race must not take away the task being flown, even though it was added
    // automatically.
    tasks->CleanUpTaskList(true);
    EXPECT_EQ(tasks->TaskCount(), 2) << "the running task stays";
    tasks->ServerStopped();
    // Passing false keeps automatic tasks that have finished; the same call with true then removes
    // this one and leaves the user's own task.
    tasks->CleanUpTaskList(false);
    EXPECT_EQ(tasks->TaskCount(), 2);
    tasks->CleanUpTaskList(true);
    EXPECT_EQ(tasks->TaskCount(), 1);
    EXPECT_EQ(fListBox.items(), QStringList{u"own"_s});
}

TEST_F(TaskListTest, TheServerProgramsListIsTakenOverWithItsLoadedFlightPlan)
{
    // The server program's list carries bare file names, so these files must be on disk for their
    // paths to be found.
    plan(u"sub/b.fpl"_s);
    plan(u"c.fpl"_s);
    auto tasks = listOf({u"a.fpl"_s});
    QStringList shown = {u"a.fpl"_s, u"* b.fpl"_s, u"c.fpl"_s};
    // The leading "* " marks the loaded plan: it is stripped from the caller's list and makes that
    // task the active one. The known a.fpl is matched by name and not added twice, hence three
    // tasks.
    tasks->AddDSFlightPlans(shown);
    EXPECT_EQ(shown, (QStringList{u"a.fpl"_s, u"b.fpl"_s, u"c.fpl"_s}));
    ASSERT_EQ(tasks->TaskCount(), 3);
    EXPECT_EQ(tasks->GetActiveTask(false), 1);
    EXPECT_TRUE(tasks->IsTaskRunning(1));
    EXPECT_EQ(tasks->GetTaskPath(1), fFolder.filePath(u"plans/sub/b.fpl"_s)) << "found below the plan folders";
    EXPECT_EQ(fListBox.items(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));

    // The mark has moved to c.fpl, so the active task goes from 1 to 2. A.FPL matches no known
    // name by exact case and becomes the fourth task.
    QStringList again = {u"a.fpl"_s, u"b.fpl"_s, u"* c.fpl"_s, u"A.FPL"_s};
    tasks->AddDSFlightPlans(again);
    EXPECT_EQ(tasks->TaskCount(), 4) << "names compare with regard to case";
    EXPECT_EQ(tasks->GetActiveTask(false), 2);
}

TEST_F(TaskListTest, DisplayNamesDropOnlyTheLastExtension)
{
    auto tasks = list();
    struct Case
    {
        QString fileName;
        QString shown;
    };
    for (const Case& c : {Case{u"race.fpl"_s, u"race"_s}, Case{u"noext"_s, u"noext"_s},
                          Case{u"cup.day.2.fpl"_s, u"cup.day.2"_s}}) {
        const int id = tasks->AddTask(c.fileName, plan(c.fileName), -1, false, false);
        EXPECT_EQ(tasks->GetTaskDisplayName(id), c.shown);
    }
    // Only ids 0 to 2 exist here. An id beyond the end or below zero yields an empty string, so
    // callers can pass the -1 that GetNextTask may return.
    EXPECT_EQ(tasks->GetTaskDisplayName(7), QString());
    EXPECT_EQ(tasks->GetTaskPath(-1), QString());
}

TEST_F(TaskListTest, ListsLoadWhatExistsAndSaveWhatTheUserAdded)
{
    const QString listFile = fFolder.filePath(u"cup.sfl"_s);
    // The list holds a padded path, an empty line, a path with no file and a last line without a
    // line end. Just the two existing plans may come through, with the padding trimmed.
    writeBytes(listFile, "  " + plan(u"one.fpl"_s).toUtf8() + "  \r\n\r\n" + fFolder.filePath(u"missing.fpl"_s).toUtf8() +
                             "\r\n" + plan(u"two.fpl"_s).toUtf8());
    auto tasks = list();
    tasks->LoadFlightplanList(listFile, false);
    EXPECT_EQ(fListBox.items(), (QStringList{u"one"_s, u"two"_s}));

    // Inserted at the front as an automatic task, so the saved file shows that such tasks are left
    // out wherever they stand.
    tasks->AddTask(u"auto.fpl"_s, plan(u"auto.fpl"_s), 0, true, false);
    const QString saved = fFolder.filePath(u"saved.sfl"_s);
    ASSERT_TRUE(tasks->SaveFlightplanList(saved));
    EXPECT_EQ(readBytes(saved), (plan(u"one.fpl"_s) + u"\r\n"_s + plan(u"two.fpl"_s) + u"\r\n"_s).toUtf8());
    EXPECT_FALSE(tasks->SaveFlightplanList(fFolder.filePath(u"no/such/folder.sfl"_s)));
}

// The figure to hold is well under a second in a release build (see the task list benchmark); this
// bound only has to catch work that grows with the square of the list, with sanitizers and a busy
// machine in the way.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kLongListBoundMs = 8000;
#else
// For 10,000 lines this leaves 0.2 ms a line for loading, saving and clearing together, while
// comparing every line with every other would take about 100 million steps.
constexpr qint64 kLongListBoundMs = 2000;
#endif

TEST_F(TaskListTest, ALongListLoadsQuickly)
{
    // The same path on every line also shows that repeated entries are kept: all 10,000 become
    // tasks.
    const QByteArray line = plan(u"same.fpl"_s).toUtf8() + "\r\n";
    writeBytes(fFolder.filePath(u"long.sfl"_s), line.repeated(10000));
    auto tasks = list();
    QElapsedTimer timer;
    timer.start();
    tasks->LoadFlightplanList(fFolder.filePath(u"long.sfl"_s), false);
    EXPECT_EQ(tasks->TaskCount(), 10000);
    tasks.reset(); // saves the list and clears it
    EXPECT_LT(timer.elapsed(), kLongListBoundMs);
}

// Without the reset, the second run would make it 2 of 2 and the task would be used up. The change
// found at the start sets the count to 0 and lifts the limit to -1, which means no limit, before
// the run is counted.
TEST_F(TaskListTest, AChangedFlightPlanStartsItsCountsAfresh)
{
    auto tasks = listOf({u"a.fpl"_s, u"b.fpl"_s});
    tasks->SetRunAllowed(0, 2);
    tasks->ChangeActiveTask(0);
    tasks->ChangeActiveTask(1);
    EXPECT_EQ(tasks->GetRunCount(0), 1);
    QFile file(plan(u"a.fpl"_s));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\n; changed\r\n");
    // Closing writes the buffered text to disk, so the change is there to be noticed when the task
    // starts.
    file.close();
    tasks->ChangeActiveTask(0);
    EXPECT_EQ(tasks->GetRunCount(0), 1) << "reset to 0, then this run";
    EXPECT_TRUE(tasks->CanRunAgain(0));
    EXPECT_EQ(tasks->Task(0)->RunAllowed(), -1);
}

// With no path there is no file to compare, and that must not pass for a changed plan. Otherwise
// each start would reset the count and the limit of 2 would never be reached.
TEST_F(TaskListTest, AFlightPlanThatCannotBeFoundKeepsItsCountsBetweenRuns)
{
    auto tasks = list();
    tasks->AddTask(u"gone.fpl"_s, QString(), -1, false, false);
    ASSERT_EQ(tasks->GetTaskPath(0), QString());
    tasks->SetRunAllowed(0, 2);
    tasks->ChangeActiveTask(0);
    tasks->ServerStopped();
    tasks->ChangeActiveTask(0);
    tasks->ServerStopped();

    EXPECT_EQ(tasks->GetRunCount(0), 2);
    EXPECT_EQ(tasks->Task(0)->RunAllowed(), 2);
    EXPECT_FALSE(tasks->CanRunAgain(0));
}

TEST_F(TaskListTest, ALimitSetForThisStartOutlivesAChangeOfTheFlightPlan)
{
    auto tasks = listOf({u"a.fpl"_s, u"b.fpl"_s});
    tasks->ChangeActiveTask(0);
    tasks->ChangeActiveTask(1);
    QFile file(plan(u"a.fpl"_s));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\n; changed\r\n");
    file.close();

    // The limit is set after the file changed but before the start that notices it. The count
    // starts afresh while this limit stays, unlike one set before an earlier run, so the one run
    // uses it up.
    tasks->SetRunAllowed(0, 1); // a start that asks for one run only
    tasks->ChangeActiveTask(0);
    EXPECT_EQ(tasks->GetRunCount(0), 1) << "the changed plan counts afresh";
    EXPECT_EQ(tasks->Task(0)->RunAllowed(), 1);
    EXPECT_FALSE(tasks->CanRunAgain(0));
    tasks->ChangeActiveTask(1);
    // Task 0 would be next after 1 but has had its single run, so the search wraps back to the
    // running task.
    EXPECT_EQ(tasks->GetNextTask(), 1) << "run only once";
}

TEST_F(TaskListTest, AFlightPlansOwnSettingsRewriteItForTheRaceOnly)
{
    const QString path = plan(u"cup.fpl"_s);
    const QByteArray original = readBytes(path);
    // The settings file is found by sharing the plan's base name. Its leading byte order mark must
    // not hide the first section, and RaceStart=0.5 is read as 30, a factor of 60.
    writeBytes(fFolder.filePath(u"plans/cup.pnd"_s),
               "\xEF\xBB\xBF[FlightSettings]\r\nRaceStart=0.5\r\n[Competition]\r\nRunTaskOnlyOnce=1\r\n");
    auto tasks = listOf({u"cup.fpl"_s, u"plain.fpl"_s});
    int found = 0;
    int notFound = 0;
    tasks->OnLoadFPLExtraConfig = [&](TFPLExtraConfigFile& settings) {
        ++found;
        EXPECT_EQ(settings.RaceStart.Value, 30);
    };
    tasks->OnLoadNoFPLExtraConfig = [&] { ++notFound; };

    // Starting the task reads its settings, calls the handler, takes over the one-run limit and
    // writes the race's value into the plan itself.
    tasks->ChangeActiveTask(0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(tasks->Task(0)->RunAllowed(), 1);
    EXPECT_EQ(TTaskFile(path).RaceStartDelay, 30) << "the server program reads the race's value";
    EXPECT_EQ(tasks->GetRaceStartDelay(0), 30.0);

    // Switching tasks ends the race for cup.fpl, so its original bytes return and the backup goes.
    // plain.fpl has no settings file and triggers the other handler.
    tasks->ChangeActiveTask(1);
    EXPECT_EQ(notFound, 1);
    EXPECT_EQ(readBytes(path), original) << "put back when the task stops running";
    EXPECT_FALSE(QFile::exists(QString(path).replace(u".fpl"_s, u".backup"_s)));
    EXPECT_EQ(tasks->GetNextTask(), 1) << "run only once";
    EXPECT_EQ(tasks->GetRaceStartDelay(0), 5.0) << "between races the flight plan shows its own values";
}

// A flight plan with its own settings for the race, rewritten while its task runs.
class RewrittenPlanTest : public TaskListTest
{
protected:
    // The original bytes are read before any task can start, so they are the reference for what
    // must be put back. The settings set no run limit.
    RewrittenPlanTest() : fPath(plan(u"cup.fpl"_s)), fOriginal(readBytes(fPath))
    {
        writeBytes(fFolder.filePath(u"plans/cup.pnd"_s), "\xEF\xBB\xBF[FlightSettings]\r\nRaceStart=0.5\r\n");
    }
    QString backup() const { return fFolder.filePath(u"plans/cup.backup"_s); }
    // The user's own change, made with the planner between two races.
    void editPlan(const QByteArray& edited)
    {
        writeBytes(fPath, edited);
        // Dating the edit a minute ahead makes it clearly newer than what the list wrote moments
        // ago, even where file times are coarse.
        setModified(fPath, QDateTime::currentDateTimeUtc().addSecs(60));
    }
    // Returns void because the ASSERT macros need it. A failure here leaves this helper but does
    // not stop the calling test.
    static void setModified(const QString& fileName, const QDateTime& time)
    {
        // Setting a time needs an open file, and Append opens it without emptying it.
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // fOriginal is read through fPath, so fPath must stay declared first.
    const QString fPath;
    const QByteArray fOriginal;
};

TEST_F(RewrittenPlanTest, ThePlanIsPutBackAndItsBackupRemovedWhenTheRunningTaskGoes)
{
    struct Case
    {
        const char* what;
        // Takes the pointer by reference so that a case can destroy the list itself.
        std::function<void(std::unique_ptr<TTaskList>&)> end;
    };
    const Case cases[] = {
        {"the program closes", [](std::unique_ptr<TTaskList>& tasks) { tasks.reset(); }},
        {"the task is deleted", [](std::unique_ptr<TTaskList>& tasks) { tasks->DeleteTask(0); }},
        {"the task stops", [](std::unique_ptr<TTaskList>& tasks) { tasks->ServerStopped(); }},
    };
    for (const Case& c : cases) {
        auto tasks = listOf({u"cup.fpl"_s});
        tasks->ChangeActiveTask(0);
        // Proves that the plan really was rewritten; otherwise the checks after the end would pass
        // with nothing put back.
        ASSERT_EQ(TTaskFile(fPath).RaceStartDelay, 30) << c.what;
        ASSERT_TRUE(QFile::exists(backup()));

        c.end(tasks);
        EXPECT_EQ(readBytes(fPath), fOriginal) << c.what;
        EXPECT_FALSE(QFile::exists(backup())) << c.what;
    }
}

TEST_F(RewrittenPlanTest, AnEditMadeBetweenTwoRacesSurvivesTheNextRace)
{
    auto tasks = listOf({u"cup.fpl"_s});
    tasks->ChangeActiveTask(0);
    tasks.reset(); // the program closes during the race
    QByteArray edited = fOriginal;
    // Nothing is replaced if the words are missing, so the sample plan must keep this text for the
    // edit to be a real one.
    edited.replace("Three legs over the hills", "Four legs over the hills");
    editPlan(edited);

    tasks = listOf({u"cup.fpl"_s});
    // This race has to take a new backup from the edited plan. Reusing anything kept from the
    // first race would bring the old text back at the end.
    tasks->ChangeActiveTask(0);
    tasks->ServerStopped();
    EXPECT_EQ(readBytes(fPath), edited);
}

TEST_F(RewrittenPlanTest, AnOldBackupIsNeverPutOverAPlanChangedAfterIt)
{
    // Left behind by an earlier run that ended without putting the plan back.
    QByteArray old = fOriginal;
    old.replace("Three legs over the hills", "Last year's task");
    writeBytes(backup(), old);
    // At 30 days old, the backup is clearly older than the plan. The next race must replace it
    // with a fresh copy, or stopping would put last year's task over the current plan.
    setModified(backup(), QDateTime::currentDateTimeUtc().addDays(-30));

    auto tasks = listOf({u"cup.fpl"_s});
    tasks->ChangeActiveTask(0);
    EXPECT_EQ(TTaskFile(fPath).RaceStartDelay, 30);
    tasks->ServerStopped();
    EXPECT_EQ(readBytes(fPath), fOriginal);
    EXPECT_FALSE(QFile::exists(backup()));
}

TEST_F(RewrittenPlanTest, AnEditMadeDuringTheRaceIsNotUndoneAtItsEnd)
{
    auto tasks = listOf({u"cup.fpl"_s});
    tasks->ChangeActiveTask(0);
    // The edit starts from the rewritten bytes, as a planner would see them during the race, so
    // the file kept at the end still holds the race's values.
    QByteArray edited = readBytes(fPath);
    edited.replace("Three legs over the hills", "Changed while flying");
    editPlan(edited);

    tasks->ServerStopped();
    EXPECT_EQ(readBytes(fPath), edited);
    EXPECT_FALSE(QFile::exists(backup()));
}

TEST_F(RewrittenPlanTest, ABackupLeftWithTheRewrittenPlanStillPutsTheOriginalBack)
{
    auto tasks = listOf({u"cup.fpl"_s});
    tasks->ChangeActiveTask(0);
    // The program ends without a word, the plan still holding the race's values.
    const QByteArray rewritten = readBytes(fPath);
    const QByteArray kept = readBytes(backup());
    // Both times are noted because writing the files again below gives them new ones.
    const QDateTime rewrittenAt = QFileInfo(fPath).lastModified();
    const QDateTime keptAt = QFileInfo(backup()).lastModified();
    // A regular close puts the plan back and removes the backup, so the state of a sudden end is
    // rebuilt by hand: contents first, then the times, since writing would change them.
    tasks.reset();
    writeBytes(fPath, rewritten);
    setModified(fPath, rewrittenAt);
    writeBytes(backup(), kept);
    setModified(backup(), keptAt);

    tasks = listOf({u"cup.fpl"_s});
    // The plan on disk already holds the race's values. Backing it up again would make those
    // permanent, so the backup that is there must be kept and used.
    tasks->ChangeActiveTask(0);
    tasks->ServerStopped();
    EXPECT_EQ(readBytes(fPath), fOriginal);
}

TEST_F(RewrittenPlanTest, ACopyOfTheListLeavesTheRewrittenPlanToTheListThatRunsIt)
{
    struct Case
    {
        const char* what;
        std::function<void(std::unique_ptr<TTaskList>&)> endOfCopy;
    };
    const Case cases[] = {
        {"the copy is destroyed", [](std::unique_ptr<TTaskList>& copy) { copy.reset(); }},
        {"the copy's task stops", [](std::unique_ptr<TTaskList>& copy) { copy->ServerStopped(); }},
        {"the copy's task is deleted", [](std::unique_ptr<TTaskList>& copy) { copy->DeleteTask(0); }},
    };
    for (const Case& c : cases) {
        auto tasks = listOf({u"cup.fpl"_s});
        tasks->ChangeActiveTask(0);
        const QByteArray rewritten = readBytes(fPath);
        auto copy = list();
        // The copy takes over the running task but not the duty to put the plan back; that stays
        // with the list that started the race.
        copy->Assign(*tasks);

        c.endOfCopy(copy);
        EXPECT_EQ(readBytes(fPath), rewritten) << c.what << ": the race still runs on it";
        EXPECT_TRUE(QFile::exists(backup())) << c.what;

        // The first list must still be able to do its part after the copy has gone, stopped or
        // dropped its task.
        tasks->ServerStopped();
        EXPECT_EQ(readBytes(fPath), fOriginal) << c.what << ": the running list still puts it back";
        EXPECT_FALSE(QFile::exists(backup())) << c.what;
    }
}

TEST_F(TaskListTest, DeletingATaskBeforeTheLastPlayedOneSkipsNothing)
{
    auto tasks = listOf({u"a.fpl"_s, u"b.fpl"_s, u"c.fpl"_s, u"d.fpl"_s, u"e.fpl"_s});
    tasks->ChangeActiveTask(2);
    tasks->ServerStopped();
    // c, the last one played, moves from 2 to 1 and d to 2. A remembered place left at 2 would
    // make e next and skip d.
    tasks->DeleteTask(0);
    EXPECT_EQ(tasks->GetTaskDisplayName(tasks->GetNextTask()), u"d"_s);
}

TEST_F(TaskListTest, TheServersOwnListIsKeptInItsFolder)
{
    const QString ownList = fFolder.filePath(u"server/Pendrel.list"_s);
    {
        auto tasks = listOf({u"a.fpl"_s, u"b.fpl"_s});
        // The inner scope destroys the list so that it is saved; the automatic task must not reach
        // the file.
        tasks->AddTask(u"auto.fpl"_s, plan(u"auto.fpl"_s), -1, true, false);
    }
    EXPECT_EQ(ReadTextFileLines(ownList), (QStringList{plan(u"a.fpl"_s), plan(u"b.fpl"_s)}));
    // A fresh box ensures that the lines checked next come from the reopened list.
    fListBox = TMemoryListBox();
    auto reopened = list();
    EXPECT_EQ(fListBox.items(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(fListBox.firstSelected(), 0);
}

TEST_F(TaskListTest, WithoutItsOwnListTheServerTakesTheListItsHostFileNames)
{
    const QString sfl = fFolder.filePath(u"last.sfl"_s);
    writeBytes(sfl, plan(u"z.fpl"_s).toUtf8() + "\r\n");
    // The host file must be written before the list is built, as it is read during construction.
    // The spaces around the path are trimmed.
    writeBytes(fFolder.filePath(u"server/host.ini"_s), "[DedicatedServer]\r\nLastSFL= " + sfl.toUtf8() + " \r\n");
    auto tasks = list();
    EXPECT_EQ(fListBox.items(), QStringList{u"z"_s});
}

TEST_F(TaskListTest, MovingAndDeletingKeepTheRunningTaskInView)
{
    auto tasks = listOf({u"a.fpl"_s, u"b.fpl"_s, u"c.fpl"_s});
    tasks->ChangeActiveTask(2);
    // The active id follows its task: c goes from 2 to 1, returns to 2 with the next move, and
    // drops to 1 when a is deleted before it.
    tasks->MoveUp(2);
    EXPECT_EQ(fListBox.items(), (QStringList{u"a"_s, u"c"_s, u"b"_s}));
    EXPECT_EQ(tasks->GetActiveTask(false), 1);
    tasks->MoveDown(1);
    tasks->MoveDown(2); // the last cannot move down
    EXPECT_EQ(tasks->GetActiveTask(false), 2);
    tasks->DeleteTask(0);
    EXPECT_EQ(tasks->GetActiveTask(false), 1);
    EXPECT_EQ(fListBox.items(), (QStringList{u"b"_s, u"c"_s}));
    // Deleting the running task leaves none active, and the selection falls back to the line that
    // remains.
    tasks->DeleteTask(1);
    EXPECT_EQ(fListBox.firstSelected(), 0);
    EXPECT_EQ(tasks->GetActiveTask(false), -1);
}

TEST_F(TaskListTest, LinesAndTextsOfTheFlightPlan)
{
    auto tasks = listOf({u"a.fpl"_s, u"b.fpl"_s});
    tasks->ChangeActiveTask(0);
    // A limit of 0 bars the task from running at all, which gives its line the grey look below.
    tasks->SetRunAllowed(1, 0);
    EXPECT_EQ(tasks->LineLook(0, 2, false), (TTaskLineLook{true, TRgbColor{0, 128, 0}}));
    EXPECT_EQ(tasks->LineLook(0, 2, true), (TTaskLineLook{true, TRgbColor{204, 255, 204}}));
    EXPECT_EQ(tasks->LineLook(0, 1, false), TTaskLineLook{});
    EXPECT_EQ(tasks->LineLook(1, 2, false), (TTaskLineLook{false, TRgbColor{192, 192, 192}}));
    EXPECT_EQ(tasks->LineLook(1, 2, true), (TTaskLineLook{false, TRgbColor{255, 255, 255}}));

    struct Case
    {
        double degrees;
        QString text;
    };
    // The expected texts fit rounding to whole degrees before choosing among 16 directions. 101.4
    // becomes 101 and stays E although the exact border is 101.25, and 348.6 becomes 349 and is
    // already N. Values below 0 or above 360 give no text.
    for (const Case& c : {Case{0, u"N"_s}, Case{10.5, u"N"_s}, Case{11.5, u"NNE"_s}, Case{101.4, u"E"_s},
                          Case{348.6, u"N"_s}, Case{360, u"N"_s}, Case{361, QString()}, Case{-1, QString()}}) {
        EXPECT_EQ(TTaskList::WindDirectionText(c.degrees), c.text) << c.degrees;
    }
    EXPECT_EQ(tasks->GetTaskName(0), TTaskFile(plan(u"a.fpl"_s)).TaskName);
    EXPECT_EQ(tasks->GetTurnPointCount(0), TTaskFile(plan(u"a.fpl"_s)).TurnpointCount());
    // A turn point index past the end yields a default value, so callers need not check the count
    // first.
    EXPECT_EQ(tasks->GetTurnPoint(0, 99), TTurnpoint{});
    EXPECT_EQ(tasks->GetThermalStrengthText(9), QString());
}
