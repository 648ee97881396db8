/*
 * Runs the inventory spy against two simulated servers and one path where nothing runs, and checks
 * the text it prints. The servers have to be started before the print, since the spy reports the
 * windows it finds at that moment. Fragments are searched for instead of comparing the whole text,
 * as process ids and window details vary.
 */
#include "ProbedDesktop.h"
#include "SimulatorHarness.h"

#include "spy/InventorySpy.h"

#include "platform/Text.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Qt::Literals::StringLiterals;
using namespace testing_support;

TEST(InventorySpyTest, PrintsTheInventoryAndWhereAMissingServerRunsInstead)
{
    TemporaryFolder folder;
    ProbedDesktop desktop;
    const auto install = [&](const std::string& name) {
        simulator::installServerFolder(folder.path() / name, {}, simulator::ServerFolderOptions());
        return platform::fromUtf8((folder.path() / name / "CondorDedicated.exe").string());
    };
    const std::u16string running = install("Server1");
    const std::u16string elsewhere = install("Server2");
    const platform::ProcessId process = desktop.startServer(running);
    const platform::ProcessId other = desktop.startServer(elsewhere);
    // Server3 is never installed, but its file name equals that of the running servers, which is
    // what lets the spy point to Server2 instead.
    const QString missing = QString::fromStdU16String(platform::fromUtf8(folder.path().string())) +
                            u"/Server3/CondorDedicated.exe"_s;

    std::ostringstream out;
    tools::InventorySpy spy(desktop);
    // The upper-case spelling checks that the search ignores letter case. One of the two paths has
    // no process, and the result is 1.
    EXPECT_EQ(spy.print({QString::fromStdU16String(running).toUpper(), missing}, out), 1);

    const std::string text = out.str();
    const std::string lowered = platform::toUtf8(platform::lowerAscii(running));
    EXPECT_NE(text.find("search \"" + lowered + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("process " + std::to_string(process) + " \"" + lowered + "\"\n  window "), std::string::npos)
        << text;
    EXPECT_NE(text.find(" class \"TDedicatedForm\" rect 120,80,920,680 title \"Condor dedicated server version"),
              std::string::npos)
        << text;
    // The right edge -310 is less than the left edge 10, and the bottom -480 less than the top 40,
    // so these four numbers are not a plain rectangle measured from one corner.
    EXPECT_NE(text.find(" id 101 class \"TspListBox\" rect 10,40,-310,-480 text \"\"\n"), std::string::npos) << text;
    // The searched path is printed in lower case, while the process found elsewhere keeps its own
    // spelling. Only Server2 is expected here, because Server1 was itself searched for and
    // matched.
    EXPECT_NE(text.find("no process matches \"" + missing.toLower().toStdString() + "\"\n  but process " +
                        std::to_string(other) + " runs \"" + platform::toUtf8(elsewhere) + "\"\n"),
              std::string::npos)
        << text;
}
