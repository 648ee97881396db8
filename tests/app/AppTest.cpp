// The program's own command line, and signals reaching the event loop.

#include "CommandLine.h"
#include "DisplayCheck.h"
#include "SignalPipe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of the command line test: Arguments go in behind the program name, and the other fields
// are what the parsed line must report.
struct CommandLineCase
{
    const char* Name;
    QStringList Arguments;
    bool Headless;
    QString DataFolder;
    // The arguments that are no options of the program, in the order in which they were given.
    QStringList StartParameters;
    // What a restarted program would be passed: the program's own options stay and the old start
    // parameters are dropped. In the row HeadlessWithStartParameters, STARTSERVER1 is gone and
    // STARTFROMRESTART appears once, as the parameter handed to RestartArguments.
    QStringList RestartArguments;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, SeparatesTheProgramsOptionsFromTheStartParameters)
{
    const CommandLineCase& row = GetParam();
    // Parse takes the whole argument list with the program name in front. The name must not turn
    // up among the start parameters.
    const TCommandLine line = TCommandLine::Parse(QStringList{u"pendrel"_s} + row.Arguments);
    EXPECT_EQ(line.Headless, row.Headless);
    EXPECT_EQ(line.DataFolder, row.DataFolder);
    EXPECT_EQ(line.StartParameters, row.StartParameters);
    EXPECT_EQ(line.RestartArguments(u"STARTFROMRESTART"_s), row.RestartArguments);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, false, {}, {}, {u"STARTFROMRESTART"_s}},
        CommandLineCase{"HeadlessWithStartParameters",
                        {u"STARTSERVER1"_s, u"--headless"_s, u"STARTFROMRESTART"_s},
                        true,
                        {},
                        {u"STARTSERVER1"_s, u"STARTFROMRESTART"_s},
                        {u"--headless"_s, u"STARTFROMRESTART"_s}},
        CommandLineCase{"DataFolder",
                        {u"--datadir=/srv/pendrel"_s},
                        false,
                        u"/srv/pendrel"_s,
                        {},
                        {u"--datadir=/srv/pendrel"_s, u"STARTFROMRESTART"_s}},
        CommandLineCase{"HelpAndVersionAreNoStartParameters",
                        {u"--help"_s, u"--version"_s, u"STARTALLSERVERS"_s},
                        false,
                        {},
                        {u"STARTALLSERVERS"_s},
                        {u"STARTFROMRESTART"_s}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(CommandLine, AnUnknownOptionIsNamedAndNotPassedOnAsAStartParameter)
{
    // Two unknown options are given, and the first one must be reported. Neither may slip into the
    // start parameters, with one dash or with two.
    const TCommandLine line =
        TCommandLine::Parse({u"pendrel"_s, u"--headles"_s, u"STARTSERVER1"_s, u"-x"_s});
    EXPECT_EQ(line.UnknownOption, u"--headles"_s);
    EXPECT_EQ(line.StartParameters, QStringList{u"STARTSERVER1"_s});
    EXPECT_FALSE(line.Headless);
}

struct DisplayCase
{
    const char* Name;
    QStringList Variables; // NAME=value
    bool HasDisplay;
};

class DisplayCheckTest : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(DisplayCheckTest, TheWindowNeedsADisplayUnlessAPlatformWithoutOneIsChosen)
{
    // A default-constructed environment is empty, so the variables of the machine that runs the
    // tests have no influence.
    QProcessEnvironment environment;
    for (const QString& variable : GetParam().Variables) {
        // The name ends at the first equals sign and the rest is the value, so DISPLAY= inserts a
        // variable that is set but empty.
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    }
    EXPECT_EQ(TDisplayCheck(environment).HasDisplay(), GetParam().HasDisplay);
}

// An empty variable counts as no display. A chosen platform decides first: offscreen needs no
// display, while xcb without DISPLAY still fails.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayCheckTest,
    ::testing::Values(DisplayCase{"Nothing", {u"HOME=/root"_s}, false},
                      DisplayCase{"EmptyDisplay", {u"DISPLAY="_s, u"WAYLAND_DISPLAY="_s}, false},
                      DisplayCase{"X11", {u"DISPLAY=:0"_s}, true},
                      DisplayCase{"Wayland", {u"WAYLAND_DISPLAY=wayland-0"_s}, true},
                      DisplayCase{"Offscreen", {u"QT_QPA_PLATFORM=offscreen"_s}, true},
                      DisplayCase{"X11ChosenWithoutDisplay", {u"QT_QPA_PLATFORM=xcb"_s}, false},
                      DisplayCase{"WaylandChosenWithX11", {u"QT_QPA_PLATFORM=wayland"_s, u"DISPLAY=:1"_s}, true}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

// The built program, run as on a server without a desktop: no display variable, no platform chosen.
struct ProgramRun
{
    // Stays -1 when the program did not end normally in time, which matches none of the exit codes
    // 0, 1 and 2 that the tests expect.
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

ProgramRun RunWithoutDisplay(const QStringList& arguments)
{
    // The real environment is the base, so that the program still finds what it needs to start;
    // only the display variables are taken out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s}) {
        environment.remove(name);
    }
    // Declared before the process and so destroyed after it: the folder exists for as long as the
    // program may use it as its home.
    QTemporaryDir home;
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"TMPDIR"_s, home.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PENDREL_PROGRAM), arguments);
    // False after 30 seconds, and also when the program could not be started. The second wait lets
    // the killed process end before its QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // After a crash the exit code means nothing, so it is replaced by -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(ProgramWithoutDisplay, HelpAnswersOnStandardOutput)
{
    const ProgramRun run = RunWithoutDisplay({u"--help"_s});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_TRUE(run.Output.startsWith(u"Usage: pendrel [--headless] [--datadir=<folder>]"_s)) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(u"STARTALLSERVERS"_s));
    EXPECT_EQ(run.Errors, QString());
}

TEST(ProgramWithoutDisplay, VersionAnswersOnStandardOutput)
{
    const ProgramRun run = RunWithoutDisplay({u"--version"_s});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // The whole output is compared, line feed included. A project version of 1.2.3 would have to
    // print as Pendrel 1.2.3.0.
    EXPECT_EQ(run.Output, u"Pendrel %1.0\n"_s.arg(QStringLiteral(PENDREL_PROJECT_VERSION)));
    EXPECT_EQ(run.Errors, QString());
}

TEST(ProgramWithoutDisplay, AnUnknownOptionIsNamedWithTheUsageAndExitCodeTwo)
{
    const ProgramRun run = RunWithoutDisplay({u"--headles"_s, u"STARTALLSERVERS"_s});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Errors.startsWith(u"pendrel: unknown option --headles\n"_s)) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(u"Usage: pendrel"_s));
    EXPECT_EQ(run.Output, QString());
}

TEST(ProgramWithoutDisplay, TheWindowModeSaysToRunHeadless)
{
    QTemporaryDir data;
    const ProgramRun run = RunWithoutDisplay({u"--datadir="_s + data.path(), u"STARTALLSERVERS"_s});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.startsWith(TDisplayCheck::NoDisplayMessage())) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(u"--headless"_s));
    // Qt's own complaint about a missing display speaks of a platform plugin. Its absence shows
    // that the program's check answered first.
    EXPECT_FALSE(run.Errors.contains(u"plugin"_s, Qt::CaseInsensitive));
    // Hidden entries are listed too, so that a file with a leading dot would also fail the test.
    EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "nothing was set up before the program ended";
}

class SignalPipeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalPipeTest, ASignalReachesTheEventLoopAndNotTheDefaultHandler)
{
    std::vector<int> received;
    {
        // The pipe lives in an inner block and refers to the vector outside it, so the vector
        // outlives each call of the callback.
        TSignalPipe pipe([&received](int signal) { received.push_back(signal); });
        // The pipe must exist by now: the default action of SIGTERM and SIGINT would end the test
        // process itself.
        std::raise(GetParam());
        QDeadlineTimer deadline(5000);
        // Events are processed until the signal arrives or 5 seconds have passed, so a lost signal
        // fails the comparison below and does not hang the test.
        while (received.empty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    // The braces make a vector with the signal number as its single element; round brackets would
    // make one of that many zeros.
    EXPECT_EQ(received, std::vector<int>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalPipeTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& testCase) {
                             return testCase.param == SIGTERM ? "Sigterm" : "Sigint";
                         });

} // namespace
