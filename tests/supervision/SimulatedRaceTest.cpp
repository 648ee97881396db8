// The interpreter following a whole race of the real simulator process through the desktop backend:
// pilots connect and join, one crashes, one finishes and lands, one lands out, and the server ends the
// race and restarts for its next flight plan.

#include "RecordingHandler.h"
#include "SimulatorHarness.h"
#include "core/ListBoxView.h"
#include "platform/Text.h"
#include "platform/VirtualClock.h"
#include "settings/Configuration.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/UserList.h"

#include <gtest/gtest.h>
#include <set>

using namespace Qt::Literals::StringLiterals;
using namespace testing_support;

namespace {

// The expectations at the end rest on these lines: Tom turns once, finishes and then lands, Ann
// lands without having finished, and Bob crashes and does nothing more. The numbers after the
// names are the IDs the user list has to report, 102 for Ann.
const char* const kScenario = R"(load 1 connect Tom 101
load 1 connect Ann 102
load 1 connect Bob 103
load 2 join Tom
load 2 join Ann
load 2 join Bob
flight 5 release Tom
flight 5 release Ann
flight 5 release Bob
flight 10 starttask Tom
flight 10 starttask Ann
flight 10 starttask Bob
flight 20 turn Tom
flight 30 crash Bob
flight 40 finish Tom
flight 50 land Tom
flight 60 land Ann
flight 90 endrace
)";

class SimulatedRaceTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so a simulator that was started does not outlive the test.
    // It comes before the members are destroyed, while the folder that picks out the processes
    // still exists.
    void TearDown() override { fHarness->endProcessesBelow(fFolder.path()); }

    // Clicks by posting a move, a press and a release at one point, measured from the right and
    // bottom edges so that it follows the window's size: a window of 400 by 300 is hit at 300,
    // 244.
    void PressStartStop()
    {
        platform::WindowSystem& windows = fHarness->windows();
        const platform::Rect rect = windows.windowRect(fServer.main);
        for (const auto message : {platform::MouseMessage::Move, platform::MouseMessage::LeftButtonDown,
                                   platform::MouseMessage::LeftButtonUp}) {
            windows.postMouse(fServer.main, message, rect.width() - 100, rect.height() - 56);
        }
    }

    TInterpretation Cycle()
    {
        fInterpreter.ReadServerWindow(fServer.status, fServer.output);
        return fInterpreter.InterpretServerText(2);
    }

    // The pilots named by every automatic text of that event, however the cycles split them.
    std::set<QString> EventNames(int event) const
    {
        std::set<QString> names;
        // The blank at the end keeps event 1 from matching 17 or 19, and the same length is cut
        // off each call before the names are split. "AddEvent 0 Tom, Ann" gives the same set as
        // two calls with one name each.
        const QString prefix = u"AddEvent %1 "_s.arg(event);
        for (const QString& call : fHandler.Only(prefix)) {
            for (const QString& name : call.mid(prefix.size()).split(u", "_s)) {
                names.insert(name);
            }
        }
        return names;
    }

    // An unknown name gives "none". A user without a flag gives " turned=0" with its leading
    // blank, because the joined words are then empty.
    QString StateOf(const QString& name) const
    {
        const int index = fUsers.GetUserIndexFromName(name);
        if (index < 0) {
            return u"none"_s;
        }
        const TUser& user = fUsers.Users()[static_cast<std::size_t>(index)];
        QStringList words;
        for (const auto& [set, word] : {std::pair{user.JoinedGame, u"joined"_s},
                                        {user.StartedFlight, u"flight"_s},
                                        {user.StartedTask, u"task"_s},
                                        {user.Finished, u"finished"_s},
                                        {user.Landed, u"landed"_s},
                                        {user.Crashed, u"crashed"_s}}) {
            if (set) {
                words << word;
            }
        }
        return words.join(u' ') + u" turned="_s + QString::number(user.Turned);
    }

    TemporaryFolder fFolder;
    std::unique_ptr<SimulatorHarness> fHarness = createDesktopHarness();
    ServerWindowHandles fServer;
    platform::VirtualClock fClock;
    TMemoryListBox fListBox;
    TUserList fUsers{fClock, &fListBox};
    TRecordingHandler fHandler;
    TConfiguration fConfiguration;
    // Declared last because its construction uses the harness, the users, the handler and the
    // configuration, and members are built in the order of their declaration.
    TServerOutputInterpreter fInterpreter{fHarness->windows(), fUsers, fHandler, fConfiguration, 0};
};

TEST_F(SimulatedRaceTest, FollowsARaceUntilTheServerRestarts)
{
    fConfiguration.DedicatedServers.resize(1);
    simulator::ServerFolderOptions options;
    options.timeScale = 600;
    options.scenario = kScenario;
    const std::u16string executable = fHarness->installServer(fFolder.path() / "Server", options);
    const platform::ProcessId process = fHarness->startServer(executable);
    ASSERT_NE(process, 0u);
    fServer = fHarness->findServerWindow(process);
    ASSERT_TRUE(fServer.complete());

    // The unit's first cycle meets an idle server.
    Cycle();
    // Switched off between the idle reading and the click, so every reading that can hold race
    // text happens with the flag off.
    fInterpreter.SetFirstRun(false);
    PressStartStop();
    bool flightStarted = false;
    ASSERT_TRUE(fHarness->waitUntil(
        [&] {
            const TInterpretation result = Cycle();
            // Kept over the cycles, because the wait ends on the reading with the restart, and
            // that result alone need not report the flight start as well.
            flightStarted = flightStarted || result.flightIsStarted;
            return result.serverRestarted;
        },
        20000));

    EXPECT_TRUE(flightStarted);
    EXPECT_TRUE(fInterpreter.ServerStarted());
    EXPECT_EQ(StateOf(u"Tom"_s), u"joined flight task finished landed turned=1"_s);
    EXPECT_EQ(StateOf(u"Ann"_s), u"joined flight task landed turned=0"_s);
    EXPECT_EQ(StateOf(u"Bob"_s), u"joined flight task crashed turned=0"_s);
    EXPECT_EQ(fListBox.items(), (QStringList{u"Ann"_s, u"Bob"_s, u"Tom"_s}));
    EXPECT_EQ(fUsers.GetID(u"Ann"_s), u"102"_s);

    const std::set<QString> everybody = {u"Tom"_s, u"Ann"_s, u"Bob"_s};
    EXPECT_EQ(EventNames(0), everybody);
    EXPECT_EQ(EventNames(19), everybody);
    EXPECT_EQ(EventNames(9), everybody);
    EXPECT_EQ(EventNames(22), everybody);
    EXPECT_EQ(EventNames(6), std::set<QString>{u"Tom"_s});
    EXPECT_EQ(EventNames(3), std::set<QString>{u"Bob"_s});
    EXPECT_EQ(EventNames(4), std::set<QString>{u"Tom"_s});
    EXPECT_EQ(EventNames(17), std::set<QString>{u"Tom"_s});
    EXPECT_EQ(EventNames(18), std::set<QString>{u"Ann"_s});
    // Whether the flight start stood in the same reading decides the flight mark: leave it out.
    const QStringList landOuts = fHandler.Only(u"UserEvent 12 "_s);
    // Tom lands too, but after his finish, so only Ann's landing may count here. The text after
    // her name is not compared.
    ASSERT_EQ(landOuts.size(), 1);
    EXPECT_TRUE(landOuts.first().startsWith(u"UserEvent 12 Ann"_s));

    // Every line from the server's start to its restart line is mirrored once, in order.
    const QStringList memo =
        QString::fromStdU16String(fHarness->windows().windowText(fServer.output)).split(u"\r\n"_s);
    const qsizetype first = memo.indexOf(u"Dedicated server started"_s);
    const qsizetype restart = memo.indexOf(u"Dedicated server restarting."_s);
    ASSERT_GE(first, 0);
    ASSERT_GT(restart, first);
    QStringList expected;
    // Both ends belong to the range, hence the plus one: with the start at 2 and the restart at 9,
    // eight lines are expected.
    for (const QString& line : memo.mid(first, restart - first + 1)) {
        expected << u"Output "_s + line;
    }
    EXPECT_EQ(fHandler.Only(u"Output "_s), expected);
}

} // namespace
