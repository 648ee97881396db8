// The program's own command line, and signals reaching the event loop.

#include "CommandLine.h"
#include "SignalPipe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct CommandLineCase
{
    const char* Name;
    QStringList Arguments;
    bool Headless;
    QString DataFolder;
    QStringList StartParameters;
    QStringList RestartArguments;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, SeparatesTheProgramsOptionsFromTheStartParameters)
{
    const CommandLineCase& row = GetParam();
    const TCommandLine line = TCommandLine::Parse(QStringList{u"pendrel"_s} + row.Arguments);
    EXPECT_EQ(line.Headless, row.Headless);
    EXPECT_EQ(line.DataFolder, row.DataFolder);
    EXPECT_EQ(line.StartParameters, row.StartParameters);
    EXPECT_EQ(line.RestartArguments(u"STARTFROMRESTART"_s), row.RestartArguments);
}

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
        CommandLineCase{
            "UnknownOptionsAreLeftToTheStartParameters", {u"--verbose"_s}, false, {}, {u"--verbose"_s},
            {u"STARTFROMRESTART"_s}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

class SignalPipeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalPipeTest, ASignalReachesTheEventLoopAndNotTheDefaultHandler)
{
    std::vector<int> received;
    {
        TSignalPipe pipe([&received](int signal) { received.push_back(signal); });
        std::raise(GetParam());
        QDeadlineTimer deadline(5000);
        while (received.empty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    EXPECT_EQ(received, std::vector<int>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalPipeTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& testCase) {
                             return testCase.param == SIGTERM ? "Sigterm" : "Sigint";
                         });

} // namespace
