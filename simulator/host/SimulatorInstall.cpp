/*
 * Turns the install command line into ServerFolderOptions and has the server folder built from
 * them. The options are rewritten as INI text, so the same parser and number checks serve both
 * them and real INI files. The exit status is 2 for a missing folder, 1 for a failed installation
 * and 0 on success.
 */
#include "simulator/host/SimulatorProcess.h"

#include "simulator/server/IniFile.h"
#include "simulator/server/NumberReader.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace simulator {

int installFromCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: pendrel-simulator --install <folder> [--Option=value ...]\n");
        return 2;
    }
    std::string overrides = "[o]\n";
    // The options start at index 2, after the folder. "--Port=5000" becomes the line "Port=5000"
    // in section "o"; an argument without the two dashes is skipped.
    for (std::size_t index = 2; index < arguments.size(); ++index) {
        if (arguments[index].starts_with("--")) {
            overrides += arguments[index].substr(2) + '\n';
        }
    }
    const IniFile given = IniFile::parse(overrides);
    ServerFolderOptions options;
    NumberReader numbers("install option");
    options.port = static_cast<int>(numbers.integer("Port", given.value("o", "Port"), options.port, 1, 65535));
    options.serverName = given.text("o", "ServerName", options.serverName);
    options.language = given.text("o", "Language", options.language);
    // The texts follow from the language, so this must come after the language option has been
    // read.
    options.texts = LanguageTexts::forLanguage(options.language);
    options.timeScale = numbers.real("TimeScale", given.value("o", "TimeScale"), options.timeScale, 1e-3, 1e6);
    options.joinTimeLimit =
        numbers.integer("JoinTimeLimit", given.value("o", "JoinTimeLimit"), options.joinTimeLimit, 0, 999999);
    // Problems with numbers are reported but do not stop the installation.
    for (const std::string& problem : numbers.problems()) {
        std::fprintf(stderr, "pendrel-simulator: %s\n", problem.c_str());
    }
    options.badPorts = given.text("o", "BadPorts");
    if (const std::optional<std::string> scenario = given.value("o", "Scenario")) {
        std::ifstream file(*scenario, std::ios::binary);
        options.scenario.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (!installServerFolder(arguments[1], ownExecutablePath(), options)) {
        std::fprintf(stderr, "could not set up %s\n", arguments[1].c_str());
        return 1;
    }
    std::printf("%s\n", (std::filesystem::path(arguments[1]) / "CondorDedicated.exe").string().c_str());
    return 0;
}

} // namespace simulator
