// The scenario file of timed pilot events the simulator plays.
#include "FuzzSupport.h"
#include "simulator/server/Scenario.h"

// The input is saved to a scratch file and loaded as a scenario, and the same bytes are parsed
// from memory; both routes must give the same number of events. The loaded events are then checked
// one by one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = fuzzing::scratchFolder() / "scenario.txt";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzzing::writeFile(file, input);
    const simulator::Scenario scenario = simulator::Scenario::load(file);
    fuzzing::check(scenario.events().size() == simulator::Scenario::parse(std::string(input)).events().size(),
                   "the file reads otherwise than its text");
    for (const simulator::ScenarioEvent& event : scenario.events()) {
        fuzzing::check(event.seconds >= 0 && !event.pilot.empty(), "an event without time or pilot");
        // Other kinds may leave the argument empty.
        fuzzing::check(event.kind != simulator::ScenarioEvent::Kind::Connect || !event.argument.empty(),
                       "a connection without ID");
    }
    return 0;
}
