// The start parameters, read at the first tick with three server tabs.

#include "ControllerFixture.h"
#include "supervision/FrameServer.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct ParameterCase
{
    const char* Name;
    QStringList Arguments;
    int AlreadyRunning; // the frame started before the first tick; -1: none
    // Frames count from 0 while the parameters count servers from 1, so STARTSERVER2 is expected
    // as frame 1. The frame in AlreadyRunning is left out.
    std::vector<int> Started;
    // The full set of parameter lines: the test also compares their count, so an unexpected extra
    // line fails the row.
    QStringList LogLines;
    bool RestartTimeSet;
};

class StartParametersTest : public ControllerFixture, public ::testing::WithParamInterface<ParameterCase>
{
};

TEST_P(StartParametersTest, StartTheServersTheyName)
{
    const ParameterCase& row = GetParam();
    InstallCondor();
    WriteSettings({InstallServer(u"A"_s, 56311), InstallServer(u"B"_s, 56312), InstallServer(u"C"_s, 56313)});
    ASSERT_TRUE(StartController(row.Arguments));
    ASSERT_EQ(fController->FrameList().size(), 3u);
    // Remembered before the clock moves on, since a change against it is what shows that
    // STARTFROMRESTART was taken up.
    const double restartTimeAtStart = fController->LastRestartTime();
    if (row.AlreadyRunning >= 0) {
        // With ticks held back the frame can finish its start before the parameters are read;
        // otherwise they would be read while it is still starting.
        fTicking = false;
        ASSERT_TRUE(fController->StartServer(row.AlreadyRunning));
        RunFor(20000);
        ASSERT_EQ(Unit(row.AlreadyRunning).GetStatus(), 2);
        fTicking = true;
    }
    RunFor(1000);
    // Without arguments the flag may stay unset, so the row "None" does not depend on it.
    ASSERT_TRUE(fController->CheckedParameters() || row.Arguments.isEmpty());

    std::vector<int> started;
    for (int frame = 0; frame < 3; ++frame) {
        // In the one second that has passed a server may not have finished starting, so a running
        // operation counts as started just like a status above 0.
        if (frame != row.AlreadyRunning && (Unit(frame).OperationRunning() || Unit(frame).GetStatus() > 0)) {
            started.push_back(frame);
        }
    }
    EXPECT_EQ(started, row.Started);
    for (const QString& line : row.LogLines) {
        EXPECT_TRUE(LogHas(line)) << line.toStdString() << "\n" << fView.Log.join(u'\n').toStdString();
    }
    // LogHas above finds the lines that must be there; this count rules out additional ones.
    const auto parameterLines = std::count_if(fView.Log.begin(), fView.Log.end(), [](const QString& line) {
        return line.contains(u":> [Startparameter]"_s);
    });
    EXPECT_EQ(parameterLines, row.LogLines.size());
    EXPECT_EQ(fController->LastRestartTime() != restartTimeAtStart, row.RestartTimeSet);
}

// The rows fix how arguments are read. Upper and lower case are the same, and the letter x is
// reported as X. The number may follow directly or after a blank. Servers 0 and 4 are outside the
// three tabs: the start is logged first, then the refusal. Nothing after STARTALLSERVERS is read,
// so STARTFROMRESTART behind it leaves the restart time alone, whereas between two STARTSERVER
// arguments it sets it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartParametersTest,
    ::testing::Values(
        ParameterCase{"None", {}, -1, {}, {}, false},
        ParameterCase{"AllServers",
                      {u"STARTALLSERVERS"_s},
                      -1,
                      {0, 1, 2},
                      {u"[Startparameter] Start all aviable servers"_s},
                      false},
        ParameterCase{"AllServersLeavesARunningOneAlone",
                      {u"startallservers"_s},
                      0,
                      {1, 2},
                      {u"[Startparameter] Start all aviable servers"_s},
                      false},
        ParameterCase{"AllServersReadsNothingAfterIt",
                      {u"STARTALLSERVERS"_s, u"STARTFROMRESTART"_s},
                      -1,
                      {0, 1, 2},
                      {u"[Startparameter] Start all aviable servers"_s},
                      false},
        ParameterCase{"LowerCaseNumberDirectlyAfter",
                      {u"startserver2"_s},
                      -1,
                      {1},
                      {u"[Startparameter] Start server 2"_s},
                      false},
        ParameterCase{"NumberAfterABlankInOneArgument",
                      {u"STARTSERVER 2"_s},
                      -1,
                      {1},
                      {u"[Startparameter] Start server 2"_s},
                      false},
        ParameterCase{"Zero",
                      {u"STARTSERVER0"_s},
                      -1,
                      {},
                      {u"[Startparameter] Start server 0"_s, u"[Startparameter] Server 0 did not exists!"_s},
                      false},
        ParameterCase{"MoreThanTheTabs",
                      {u"STARTSERVER4"_s},
                      -1,
                      {},
                      {u"[Startparameter] Start server 4"_s, u"[Startparameter] Server 4 did not exists!"_s},
                      false},
        ParameterCase{"ALetter",
                      {u"STARTSERVERx"_s},
                      -1,
                      {},
                      {u"[Startparameter] STARTSERVER contains a invalid number X"_s},
                      false},
        ParameterCase{
            "AlreadyRunning",
            {u"STARTSERVER1"_s},
            0,
            {},
            {u"[Startparameter] Start server 1"_s, u"[Startparameter] Server 1 is already running!"_s},
            false},
        ParameterCase{"TwoServersAndTheRestartMark",
                      {u"STARTSERVER1"_s, u"STARTFROMRESTART"_s, u"STARTSERVER3"_s},
                      -1,
                      {0, 2},
                      {u"[Startparameter] Start server 1"_s, u"[Startparameter] Start server 3"_s},
                      true},
        ParameterCase{"AnythingElseIsIgnored", {u"--verbose"_s, u"START"_s}, -1, {}, {}, false}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
