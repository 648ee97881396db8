// host.ini as the simulator reads it when it starts.
#include "FuzzSupport.h"
#include "simulator/server/HostConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzzing::scratchFolder() / "server";
    fuzzing::writeFile(folder / "host.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    simulator::HostConfig::load(folder);
    return 0;
}
