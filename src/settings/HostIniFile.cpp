#include "HostIniFile.h"

using namespace Qt::Literals::StringLiterals;

THostIniFile DefaultHostIniFile()
{
    THostIniFile config;
    config.ServerName = u"Default Server Name"_s;
    config.Port = 56278;
    config.MaxPlayers = 32;
    config.MinPlayers = 1;
    // The server program's own default: 60 ms, not the 600 ms of a new server in our settings.
    config.MaxPing = 60;
    config.JoinTimeLimit = 10;
    config.AdvertiseOnWeb = true;
    config.AllowClientsToSaveFlightPlan = true;
    config.Loaded = true;
    config.LastFileTime = TDateTime::never();
    return config;
}

void ClearHostIniFile(THostIniFile& config, TDateTime now)
{
    config = THostIniFile{};
    config.LastFileTime = now;
}
