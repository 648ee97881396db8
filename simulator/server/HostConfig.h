#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace simulator {

// The values of host.ini the server acts on.
struct HostConfig
{
    std::string serverName = "Default Server Name";
    int port = 56278;
    // Minutes; 999999 and more mean "no limit".
    long long joinTimeLimit = 10;
    // Given to pilots who may use the admin commands; empty: nobody may.
    std::string adminPassword;
    // The flight-plan list loaded at start.
    std::string lastSfl;
    // Values that could not be used as given.
    std::vector<std::string> problems;

    static HostConfig load(const std::filesystem::path& serverFolder);
};

} // namespace simulator
