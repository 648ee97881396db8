/*
 * Builds the content of a server folder in memory and writes it out file by file. Each helper
 * returns the full text of one file, and installServerFolder() calls them and passes the texts to
 * writeFile(). The files refer to each other by name: "host.ini" points to the flight-plan list,
 * the list to the sample plans, and "simulator.ini" to the scenario. A name changed in one place
 * has to change in the other too.
 */
#include "simulator/server/ServerFolderInstaller.h"

#include <fstream>
#include <sstream>

namespace simulator {

namespace {

// Replaces a file that is already there.
bool writeFile(const std::filesystem::path& file, const std::string& content)
{
    std::error_code error;
    // The error is not looked at: without the directory the file below cannot be opened, and the
    // stream then reports the failure.
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

std::string hostIni(const std::filesystem::path& folder, const ServerFolderOptions& options)
{
    std::ostringstream ini;
    ini << "[General]\r\nServerName=" << options.serverName << "\r\nPort=" << options.port
        << "\r\nPassword=\r\nAdminPassword=\r\nCompetitionName=\r\nCompetitionPassword=\r\nMaxPlayers=32\r\n"
        << "MinPlayers=1\r\nMaxPing=6\r\nJoinTimeLimit=" << options.joinTimeLimit
        << "\r\nAdvertiseOnWeb=0\r\nAdvertiseManualIP=\r\nAllowClientsToSaveFlightPlan=1\r\n"
        << "[DedicatedServer]\r\nLastSFL=" << (folder / "Pendrel.sfl").string() << "\r\n";
    return ini.str();
}

// A small triangle in a made-up landscape; each sample is a little longer than the one before.
std::string flightPlan(int number)
{
    // Sample 1 has a leg of 12000, sample 2 of 14000 and sample 3 of 16000, so that the plans
    // differ in length.
    const int leg = 10000 + number * 2000;
    std::ostringstream fpl;
    fpl << "[Version]\r\nCondor version=2200\r\n[Task]\r\nTaskName=Sample " << number
        << "\r\nLandscape=Pendrelia\r\nCount=5\r\n";
    // The points pair up by index: for sample 1 they are (0, 0), (0, 1000), (12000, 1000), (12000,
    // 12000) and again (0, 1000). The finish lies on the start and closes the triangle.
    const int x[] = {0, 0, leg, leg, 0};
    const int y[] = {0, 1000, 1000, leg, 1000};
    const char* names[] = {"Home", "Start", "North Hill", "East Lake", "Finish"};
    // The five rounds must agree with "Count=5" above and with the three arrays; only the first
    // point is marked as an airport.
    for (int index = 0; index < 5; ++index) {
        fpl << "TPName" << index << '=' << names[index] << "\r\nTPPosX" << index << '=' << x[index] << "\r\nTPPosY"
            << index << '=' << y[index] << "\r\nTPPosZ" << index << "=300\r\nTPAirport" << index << '='
            << (index == 0 ? 1 : 0) << "\r\nTPSectorType" << index << "=0\r\nTPRadius" << index << "=3000\r\n";
    }
    fpl << "PZCount=0\r\n[Weather]\r\nWindDir=270\r\nWindSpeed=3\r\n[Plane]\r\nClass=Standard\r\nName=Discus\r\n"
        << "[GameOptions]\r\nStartTime=12\r\nStartTimeWindow=0\r\nRaceStartDelay=0\r\n";
    return fpl.str();
}

std::string languageFile(const LanguageTexts& texts)
{
    // Every text field of LanguageTexts needs its entry here, or the written file lacks it. The
    // pointers refer into texts and are used only while it is alive.
    const std::pair<const char*, const std::string*> entries[] = {
        {"65148_UBResStrDS_frsCondorDedicatedServerVersion", &texts.windowTitle},
        {"65123_UBResStrDS_frsServerNotRunning", &texts.serverNotRunning},
        {"65125_UBResStrDS_frsTime", &texts.time},
        {"65124_UBResStrDS_frsStatus", &texts.status},
        {"65129_UBResStrDS_frsLeader", &texts.leader},
        {"65128_UBResStrDS_frsDistanceFlown", &texts.distanceFlown},
        {"65127_UBResStrDS_frsStopJoinIn", &texts.stopJoinIn},
        {"65120_UBResStrDS_frsJoiningEnabled", &texts.joiningEnabled},
        {"65130_UBResStrDS_frsRaceStartsIn", &texts.raceStartsIn},
        {"65122_UBResStrDS_frsWaitingForRaceStart", &texts.waitingForRaceStart},
        {"65121_UBResStrDS_frsRaceInProgress", &texts.raceInProgress},
    };
    std::string lng = "[ResourceStrings]\r\n";
    for (const auto& [id, text] : entries) {
        std::string value;
        for (const char c : *text) {
            // A single quote is doubled: "it's" is written as "it''s".
            value += c == '\'' ? std::string("''") : std::string(1, c);
        }
        lng += std::string(id) + '=' + value + "\r\n";
    }
    return lng;
}

std::string simulatorIni(const ServerFolderOptions& options)
{
    std::ostringstream ini;
    ini << "[Simulator]\r\nTimeScale=" << options.timeScale << "\r\nBadPorts=" << options.badPorts << "\r\n";
    if (options.ownerWindow) {
        ini << "OwnerWindow=1\r\n";
    }
    if (!options.scenario.empty()) {
        // The name must be that of the file installServerFolder() writes, and the condition is the
        // same there. A "scenario.txt" left from an earlier setup is not deleted, but without this
        // entry "simulator.ini" does not name it.
        ini << "Scenario=scenario.txt\r\n";
    }
    return ini.str();
}

} // namespace

std::filesystem::path sampleFlightPlanPath(const std::filesystem::path& folder, int number)
{
    // The list file and the written plans both take their paths from here, so they cannot drift
    // apart.
    return folder / "FlightPlans" / ("Sample" + std::to_string(number) + ".fpl");
}

bool installServerFolder(const std::filesystem::path& folder, const std::filesystem::path& simulatorBinary,
                         const ServerFolderOptions& options)
{
    bool ok = true;
    std::string list;
    for (int number = 1; number <= options.flightPlanCount; ++number) {
        // The write stands before "&& ok" here and below, so that one failure does not keep the
        // remaining files from being written; the other way round, the short circuit would skip
        // them.
        ok = writeFile(sampleFlightPlanPath(folder, number), flightPlan(number)) && ok;
        list += sampleFlightPlanPath(folder, number).string() + "\r\n";
    }
    ok = writeFile(folder / "Pendrel.sfl", list) && ok;
    ok = writeFile(folder / "host.ini", hostIni(folder, options)) && ok;
    ok = writeFile(folder / "simulator.ini", simulatorIni(options)) && ok;
    if (!options.language.empty()) {
        ok = writeFile(LanguageTexts::fileOf(folder, options.language), languageFile(options.texts)) && ok;
    }
    if (!options.scenario.empty()) {
        ok = writeFile(folder / "scenario.txt", options.scenario) && ok;
    }
    // Without a binary the copy is left out and does not count as a failure.
    if (!simulatorBinary.empty()) {
        std::error_code error;
        std::filesystem::copy_file(simulatorBinary, folder / "CondorDedicated.exe",
                                   std::filesystem::copy_options::overwrite_existing, error);
        ok = !error && ok;
    }
    return ok;
}

} // namespace simulator
