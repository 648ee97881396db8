/*
 * Builds the record of a new server by laying the folder's host.ini over the default server.
 */
#include "NewServerConfig.h"

#include "settings/CDSConfigFile.h"
#include "settings/PendrelConfigFile.h"

TDedicatedServerConfig NewServerConfig(const TPendrelConfigFile& settings, const QString& serverPath)
{
    const TDedicatedServerConfig& defaults = settings.DefaultServerConfig();
    TDedicatedServerConfig server = defaults;
    server.Path = serverPath;
    TPendrelConfigFile::AssignHostIniFile(TCDSConfigFile(serverPath).Configuration, server);
    // Has to follow AssignHostIniFile, which replaces the ServerName copied from the defaults.
    server.DisplayName = server.ServerName;
    server.UseAlternativeServerlist = settings.Configuration.AlternateServerlist.UseIt;
    return server;
}
