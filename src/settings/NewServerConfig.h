#pragma once

#include "settings/DedicatedServerConfig.h"

#include <QString>

class TPendrelConfigFile;

// The record of a server added to the settings: the default server with its folder, the values of the
// folder's own host.ini, its display name taken from its server name and the global server-list switch.
TDedicatedServerConfig NewServerConfig(const TPendrelConfigFile& settings, const QString& serverPath);
