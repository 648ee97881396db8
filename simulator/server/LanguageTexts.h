#pragma once

#include <filesystem>
#include <string>

namespace platform {
class Registry;
}

namespace simulator {

// The texts of the window title and of the status lines, from the language file
// GUI/Languages/DS/DS_<language>.lng of the simulator's installation folder, or the built-in English
// ones. Texts with a value keep their placeholder ("%s", or "%0.1f" for the distance) for format().
struct LanguageTexts
{
    std::string windowTitle = "Condor dedicated server version";
    std::string serverNotRunning = "Server not running";
    std::string time = "Time: %s";
    std::string status = "Status: %s";
    std::string leader = "Leader: %s";
    std::string distanceFlown = "DistanceFlown: %0.1f km";
    std::string stopJoinIn = "Stop join in: %s";
    std::string joiningEnabled = "joining enabled";
    std::string raceStartsIn = "Race starts in: %s";
    std::string waitingForRaceStart = "waiting for race start";
    std::string raceInProgress = "race in progress";

    static std::filesystem::path fileOf(const std::filesystem::path& serverFolder, const std::string& language);
    static LanguageTexts load(const std::filesystem::path& installFolder, const std::string& language);
    // The texts of the installation and language the registry names under "SOFTWARE\Condor", as the
    // supervisor finds them: the folder from InstallDir (the user's, else the machine's) when it holds
    // "CondorDedicated.exe", the language from the user's Language.
    static LanguageTexts fromRegistry(const platform::Registry& registry);
    // The texts a freshly set up folder gets for the language: our own German wording for "German",
    // the English texts otherwise.
    static LanguageTexts forLanguage(const std::string& language);

    // The text with its first "%s" replaced by value.
    static std::string format(const std::string& text, const std::string& value);
    // The text with its first "%0.1f" replaced by the number with one decimal.
    static std::string format(const std::string& text, double value);
};

} // namespace simulator
