// The simulator's own options: "simulator.ini" beside the executable and the command-line options that
// override it. The input's first line holds the command line (options separated by blanks), the rest
// is the file.
#include "FuzzSupport.h"
#include "simulator/server/SimulatorOptions.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    std::vector<std::string> arguments;
    std::istringstream words{std::string(input.substr(0, lineEnd))};
    for (std::string word; words >> word;) {
        arguments.push_back(word);
    }
    const std::filesystem::path folder = fuzzing::scratchFolder() / "server";
    fuzzing::writeFile(folder / "simulator.ini", input.substr(std::min(lineEnd + 1, input.size())));

    const simulator::SimulatorOptions options = simulator::SimulatorOptions::load(folder, arguments);
    fuzzing::check(options.timeScale > 0, "time runs backwards or stands still");
    fuzzing::check(options.startupDelayMs >= 0 && options.loadDelayMs >= 0, "a delay runs backwards");
    for (const int port : options.badPorts) {
        fuzzing::check(port > 0 && port <= 65535, "a blocked port is no port");
    }
    return 0;
}
