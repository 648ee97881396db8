#pragma once

#include <span>

class TCondorWindow;
class TProcesses;

// The window refresh of the main controller: rebuilds the process inventory for the servers' paths
// and hands every window map the process of its server. A refresh asked for while one runs (a unit
// waiting on its server lets the user interface work) returns at once with the state as it is.
class TWindowRefresh
{
public:
    // False when a refresh was already running.
    bool GetAllWindowHandles(TProcesses& processes, std::span<TCondorWindow* const> windowMaps);
    bool Running() const { return fGetAllWindowsRunning; }

private:
    bool fGetAllWindowsRunning = false;
};
