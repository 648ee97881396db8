/*
 * Fills a HostConfig from host.ini in the server folder, passing the struct's defaults for name,
 * port and join limit along as fallbacks. A missing file reads as empty, so the server name then
 * keeps its default.
 */
#include "simulator/server/HostConfig.h"

#include "simulator/server/IniFile.h"
#include "simulator/server/NumberReader.h"

namespace simulator {

HostConfig HostConfig::load(const std::filesystem::path& serverFolder)
{
    const IniFile ini = IniFile::load(serverFolder / "host.ini");
    HostConfig config;
    config.serverName = ini.text("General", "ServerName", config.serverName);
    NumberReader numbers("host.ini");
    config.port = static_cast<int>(numbers.integer("Port", ini.value("General", "Port"), config.port, 1, 65535));
    // 999999 minutes and more mean "no limit".
    config.joinTimeLimit =
        numbers.integer("JoinTimeLimit", ini.value("General", "JoinTimeLimit"), config.joinTimeLimit, 0, 1'000'000'000);
    config.adminPassword = ini.text("General", "AdminPassword");
    // Copied after both numbers have been read, so that problems with either are included.
    config.problems = numbers.problems();
    config.lastSfl = ini.text("DedicatedServer", "LastSFL");
    return config;
}

} // namespace simulator
