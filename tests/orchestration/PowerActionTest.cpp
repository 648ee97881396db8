// The power action on simulated servers with a virtual clock and a recording power service: the choice
// is armed only after a server has had a task, the computer is asked one second after the last one
// stopped, the servers are closed and the settings saved first, and a refusal leaves the program running.

#include "orchestration/PowerAction.h"

#include "CommandsFixture.h"
#include "NamedCase.h"
#include "settings/PendrelConfigFile.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A text that is none of the known choices falls back to the picture for not shutting down.
TEST(ShutdownLabel, ThePictureFollowsTheChoice)
{
    EXPECT_EQ(TPowerAction::PictureFor(TPowerAction::kDontShutdown), TPicture::DontShutdown);
    EXPECT_EQ(TPowerAction::PictureFor(TPowerAction::kShutdown), TPicture::Shutdown);
    EXPECT_EQ(TPowerAction::PictureFor(TPowerAction::kHibernate), TPicture::Hibernate);
    EXPECT_EQ(TPowerAction::PictureFor(u"some other text"_s), TPicture::DontShutdown);
}

// Starts one simulated server for each test and replaces the closing of the program with a flag,
// so the test can go on and look at the state left behind.
class PowerActionTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        StartWithServers({""});
        Power().OnCloseProgram = [this] { fProgramClosed = true; };
    }

    TPowerAction& Power() { return fController->PowerAction(); }

    // Status 2 means the server has a task, which is what arms a shutdown choice. A failed ASSERT
    // leaves only this helper, not the calling test.
    void RunATask()
    {
        Commands().StartServer(0);
        ASSERT_TRUE(RunUntilDone());
        ASSERT_EQ(Unit(0).GetStatus(), 2) << Memo(0).toStdString();
    }

    // Loads the settings from disk through a separate object, so a value changed only in the
    // controller's memory is not seen. A failed load gives -1, which cannot be mistaken for the
    // expected 77.
    int SavedTimeout()
    {
        TPendrelConfigFile saved(ProgramDirectory(), false);
        return saved.Load() ? saved.Configuration.Timeout : -1;
    }

    bool fProgramClosed = false;
};

TEST_F(PowerActionTest, AChoiceMadeWhileNoServerRunsWaitsUntilAServerHasRunAndAllHaveStopped)
{
    Power().ChangeShutdownLabel(TPowerAction::kShutdown);
    Power().DoButtonAndLabelStuff();
    // Five seconds is well beyond the one-second delay, so a sequence begun without any server
    // having run would show up in the log.
    RunFor(5000);
    EXPECT_FALSE(Power().CanShutdown());
    EXPECT_FALSE(LogHas(TPowerAction::kStartSequence));
    EXPECT_EQ(Power().Caption(), TPowerAction::kShutdown);

    RunATask();
    EXPECT_TRUE(Power().CanShutdown());
    // Changed in memory only; finding 77 on disk later proves that the sequence itself saved the
    // settings.
    fController->Config().Configuration.Timeout = 77;

    std::optional<std::uint32_t> sequenceTick;
    std::optional<std::uint32_t> callTick;
    // The poll runs while the clock advances and notes the first tick at which each event is
    // visible. When the sequence starts, the caption has already gone back to the harmless choice
    // and the action is disarmed, while SelectedAction still holds what will be asked of the
    // system. The locals are captured by reference and must live as long as the polling.
    fTime.AlsoPoll([&] {
        if (!sequenceTick && LogHas(TPowerAction::kStartSequence)) {
            sequenceTick = fTime.Clock.tickCount();
            EXPECT_EQ(Power().Caption(), TPowerAction::kDontShutdown);
            EXPECT_EQ(Power().SelectedAction(), TPowerAction::ActionPowerOff);
            EXPECT_FALSE(Power().CanShutdown());
        }
        if (!callTick && !fPower.Calls.empty()) {
            callTick = fTime.Clock.tickCount();
        }
    });
    Commands().CloseServer(0);
    RunFor(30000);

    ASSERT_TRUE(sequenceTick.has_value());
    ASSERT_TRUE(callTick.has_value());
    // The upper bound leaves 100 ms for the step between polls. With a delay of 1000 ms and the
    // sequence seen at tick 5000, the call has to be seen from 6000 to 6100. The unsigned
    // difference stays right even if the tick counter wraps.
    EXPECT_GE(*callTick - *sequenceTick, TPowerAction::kCloseDelayMs);
    EXPECT_LE(*callTick - *sequenceTick, TPowerAction::kCloseDelayMs + 100);
    EXPECT_EQ(fPower.Calls, std::vector<std::string>{"power off forced"});
    EXPECT_EQ(SavedTimeout(), 77) << "the settings are saved first";
    EXPECT_TRUE(fProgramClosed);
    EXPECT_TRUE(fController->FrameList().empty());
    EXPECT_TRUE(fController->ProgramLog().last().contains(u":> Program closed at "_s));
}

// One row sets the choice and the answer of the recording service, and names the call and log line
// expected from them. Accepts serves twice: as the simulated answer and as the expected state of
// the program-closed flag.
struct PowerCase
{
    const char* Name;
    QString Choice;
    bool Accepts;
    std::string Call;
    QString LogLine;
};

// The parameter interface is mixed in separately because the base fixture is also used by tests
// without parameters.
class PowerAnswerTest : public PowerActionTest, public ::testing::WithParamInterface<PowerCase>
{
};

TEST_P(PowerAnswerTest, ClosesTheServersAsksTheSystemAndEndsOnlyWhenItAgrees)
{
    const PowerCase& row = GetParam();
    fPower.Accepts = row.Accepts;
    Power().ChangeShutdownLabel(row.Choice);
    // Read before the server is started, so that the later comparison is with the untouched file.
    // A file that cannot be opened gives an empty array.
    const QByteArray hostIni = [this] {
        QFile file(QDir(Unit(0).Lifecycle().GetPath()).filePath(u"host.ini"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    RunATask();

    // The server is stopped from outside its supervisor: its program still runs without a task.
    Commands().StopServer(0);
    ASSERT_TRUE(RunUntilDone());
    ASSERT_EQ(Unit(0).GetStatus(), 1) << Memo(0).toStdString();
    // Waits up to 60 seconds of virtual time, but stops at the first recorded call, so a refusal
    // is examined soon after it was given.
    for (int second = 0; second < 60 && fPower.Calls.empty(); ++second) {
        RunFor(1000);
    }

    // Comparing the whole list also proves that the system was asked just once, even after a
    // refusal.
    EXPECT_EQ(fPower.Calls, std::vector<std::string>{row.Call});
    EXPECT_TRUE(LogHas(row.LogLine)) << fView.Log.join(u'\n').toStdString();
    EXPECT_EQ(fProgramClosed, row.Accepts);
    if (!row.Accepts) {
        // An ASSERT, because the checks below use the first server and would have nothing to look
        // at if the list were empty.
        ASSERT_EQ(fController->FrameList().size(), 1U);
        EXPECT_EQ(Unit(0).GetStatus(), 0) << "closed in order before the system was asked";
        EXPECT_TRUE(fController->TimerEnabled()) << "the program keeps supervising";
        EXPECT_FALSE(fController->Closing());
        QFile file(QDir(Unit(0).Lifecycle().GetPath()).filePath(u"host.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), hostIni) << "host.ini restored";
    }
}

// The name of a row becomes part of the test name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, PowerAnswerTest,
    ::testing::Values(
        PowerCase{"PowerOffAccepted", TPowerAction::kShutdown, true, "power off forced",
                  u"The computer is being powered off; Pendrel closes."_s},
        PowerCase{"HibernateAccepted", TPowerAction::kHibernate, true, "hibernate",
                  u"The computer is being hibernated; Pendrel closes."_s},
        PowerCase{
            "HibernateRefused", TPowerAction::kHibernate, false, "hibernate",
            u"[Error] The system refused to have the computer hibernated (no right to do so, or its power "
            u"service cannot be reached); Pendrel keeps running."_s}),
    CaseName<PowerCase>);

// Here a server has run and stopped, which would start the sequence for another choice. The three
// seconds after the stop exceed the delay, so a late call would be noticed as well.
TEST_F(PowerActionTest, TheWontBeClosedChoiceIsNeverArmed)
{
    RunATask();
    EXPECT_FALSE(Power().CanShutdown());
    Commands().CloseServer(0);
    ASSERT_TRUE(RunUntilDone());
    RunFor(3000);
    EXPECT_FALSE(LogHas(TPowerAction::kStartSequence));
    EXPECT_TRUE(fPower.Calls.empty());
}

TEST_F(PowerActionTest, ClosingTheProgramWhileArmedNeverPowersTheComputerOff)
{
    Power().ChangeShutdownLabel(TPowerAction::kShutdown);
    RunATask();
    ASSERT_TRUE(Power().CanShutdown());

    bool closed = false;
    // CloseServersStep is called again until it reports that closing is done, and the clock must
    // advance between calls for the servers to make progress. 600 steps of 100 ms limit this to 60
    // virtual seconds.
    for (int step = 0; step < 600 && !closed; ++step) {
        closed = fController->CloseServersStep();
        fTime.RunFor(100, 100);
    }
    ASSERT_TRUE(closed);
    // Runs past the one-second delay, since the last server stopping while the choice was armed
    // could otherwise lead to a call just after the loop ends.
    RunFor(3000);

    EXPECT_FALSE(LogHas(TPowerAction::kStartSequence));
    EXPECT_TRUE(fPower.Calls.empty());
}

} // namespace
