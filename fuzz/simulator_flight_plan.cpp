// A flight plan as the simulator reads it from its flight-plan list: the input is the flight plan, and
// a list naming it twice, once with Windows path delimiters, is read too.
#include "FuzzSupport.h"
#include "simulator/server/FlightPlan.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzzing::scratchFolder() / "server";
    const std::filesystem::path file = folder / "FlightPlans" / "task.fpl";
    fuzzing::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    std::string windowsPath = file.string();
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    fuzzing::writeFile(folder / "list.sfl", file.string() + "\r\n\r\n  " + windowsPath + "  \r\n");

    const std::optional<simulator::FlightPlan> plan = simulator::FlightPlan::loadOne(file);
    const std::vector<simulator::FlightPlan> list = simulator::FlightPlan::loadList(folder / "list.sfl");
    fuzzing::check(list.size() == (plan ? 2u : 0u), "the list holds other flight plans than the file");
    if (plan) {
        fuzzing::check(!plan->turnpoints.empty() && plan->turnpoints.size() <= 100,
                       "a task without turnpoints");
        fuzzing::check(!(plan->distanceKm < 0), "a task of negative length");
    }
    return 0;
}
