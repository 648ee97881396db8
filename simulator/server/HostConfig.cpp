#include "simulator/server/HostConfig.h"

#include "simulator/server/IniFile.h"

namespace simulator {

HostConfig HostConfig::load(const std::filesystem::path& serverFolder)
{
    const IniFile ini = IniFile::load(serverFolder / "host.ini");
    HostConfig config;
    config.serverName = ini.text("General", "ServerName", config.serverName);
    config.port = static_cast<int>(ini.integer("General", "Port", config.port));
    config.joinTimeLimit = ini.integer("General", "JoinTimeLimit", config.joinTimeLimit);
    config.adminPassword = ini.text("General", "AdminPassword");
    config.lastSfl = ini.text("DedicatedServer", "LastSFL");
    return config;
}

} // namespace simulator
