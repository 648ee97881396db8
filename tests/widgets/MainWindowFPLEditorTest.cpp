// The flight plan editor from the main window on a simulated server: both entries open one window,
// a file can be handed to it, and the flight plan of the running server is not rewritten under it.

#include "CommandsFixture.h"
#include "orchestration/FPLEditor.h"
#include "widgets/CommandActions.h"
#include "widgets/FPLEditorWindow.h"
#include "widgets/MainWindow.h"

#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the main window and its flight plan editor against a controller built by the fixture,
// with one configured server at index 0. StartWithServers has to come first, because SetController
// hands the window the controller that the fixture holds afterwards. The tests take the server's
// folder and name from the controller's live configuration, open the editor through the window,
// and then work on the editor's logic object instead of its widgets.
class MainWindowFPLEditorTest : public CommandsFixture
{
protected:
    MainWindowFPLEditorTest() { fShownOn = &fWindow; }
    ~MainWindowFPLEditorTest() override
    {
        // The editor has no parent, so destroying fWindow does not free it. It goes first, then
        // the controller, while fWindow is still alive: members of this class are destroyed before
        // those of the base, so without the reset the controller would outlive the window it is
        // shown on.
        delete fWindow.FlightplanEditorWindow();
        fController.reset();
    }

    TfrmMain fWindow;
};

TEST_F(MainWindowFPLEditorTest, BothEntriesOpenOneEditorAndAFileCanBeHandedToIt)
{
    StartWithServers({""});
    fWindow.SetController(fController.get());
    fWindow.show();
    fWindow.Commands()->FlightplanEditorButton()->trigger();
    TfrmFPLEditor* editor = fWindow.FlightplanEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parent(), nullptr) << "a window of its own";
    EXPECT_EQ(editor->Editor().Page(), TFPLEditorPage::Start);
    fWindow.Commands()->FlightplanEditorEntry()->trigger();
    EXPECT_EQ(fWindow.FlightplanEditorWindow(), editor) << "one window at a time";

    const QDir plans(QDir(fController->Config().Configuration.DedicatedServers.at(0).Path).filePath(u"FlightPlans"_s));
    // entryList gives bare file names, so the folder is put in front again. value(0) yields an
    // empty string when no plan is found, where at(0) would assert.
    const QString plan = plans.filePath(plans.entryList({u"*.fpl"_s}, QDir::Files).value(0));
    fWindow.OpenFlightPlanEditor(plan);
    EXPECT_EQ(fWindow.FlightplanEditorWindow(), editor);
    EXPECT_EQ(editor->Editor().Page(), TFPLEditorPage::FlightPlan);
    EXPECT_EQ(editor->Editor().FileName(), plan);
    // Canonical paths are compared because the same folder can be spelled in different ways, for
    // instance through a symbolic link.
    EXPECT_EQ(QDir(editor->Editor().StartFolder()).canonicalPath(), plans.canonicalPath())
        << "the settings' flight-plan folder";
}

TEST_F(MainWindowFPLEditorTest, TheRunningServersFlightPlanAndListAreNotRewrittenUnderIt)
{
    StartWithServers({""});
    fWindow.SetController(fController.get());
    Commands().StartServer(0);
    ASSERT_TRUE(RunUntilDone()) << Memos();
    // Status 2 is a running server. The vector holds one number per server, so this also fixes the
    // count at one.
    ASSERT_EQ(Statuses(), std::vector<int>{2}) << Memos();
    TTaskList& tasks = Unit(0).Tasklist();
    const QString running = tasks.GetTaskPath(tasks.GetActiveTask(true));
    ASSERT_FALSE(running.isEmpty());
    const QByteArray before = readBytes(running);

    fWindow.OpenFlightPlanEditor(running);
    TfrmFPLEditor* editor = fWindow.FlightplanEditorWindow();
    ASSERT_NE(editor, nullptr);
    QStringList messages;
    editor->ShowMessage = [&messages](const QString& title, const QString& text) { messages << title + u": "_s + text; };
    const QString server = fController->Config().Configuration.DedicatedServers.at(0).DisplayName;
    EXPECT_EQ(editor->findChild<QLabel*>(u"lblInUse"_s)->text(),
              u"The server \""_s + server + u"\" flies this flightplan now: saved settings take effect with its next run."_s);

    TFPLEditor& logic = editor->Editor();
    // One setting is changed before saving, otherwise equal bytes afterwards would prove nothing.
    // The save reports success and still leaves the running file alone, in line with the label
    // that promises the change for the next run.
    logic.FlightPlan()->Flip(TFPLSetting::MaxPlayers);
    EXPECT_TRUE(logic.SaveFlightPlan().Done);
    EXPECT_EQ(readBytes(running), before);
    // The second way to reach the file: a copy that is not in use is opened and then saved under
    // the running plan's name. This time the save itself is refused.
    const QString other = QDir(fFolder.path()).filePath(u"other.fpl"_s);
    QFile::copy(running, other);
    ASSERT_TRUE(logic.Open(other).Done);
    EXPECT_FALSE(logic.SaveFlightPlanAs(running).Done);
    EXPECT_EQ(readBytes(running), before);

    const QString serverList = QDir(fController->Config().Configuration.DedicatedServers.at(0).Path).filePath(u"Pendrel.sfl"_s);
    ASSERT_TRUE(QFile::exists(serverList));
    const QByteArray listBytes = readBytes(serverList);
    ASSERT_TRUE(logic.Open(serverList).Done);
    // An added entry makes the list differ from the file, so an accepted save would show up in the
    // byte comparison.
    logic.List()->Add({other});
    EXPECT_FALSE(logic.SaveList().Done);
    EXPECT_EQ(readBytes(serverList), listBytes);
}

} // namespace
