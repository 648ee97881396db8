#pragma once

#include <span>

class TCondorWindow;
class TProcesses;

// The window refresh of the main controller: rebuilds the process inventory for the servers' paths
// and hands every window map the process of its server. A refresh asked for while one runs (a unit
// waiting on its server lets the user interface work) returns at once with the state as it is.
//
// While every map holds its server's process, a refresh looks at those processes alone; every other
// process is looked at (by name) when a map holds none, when a known process has ended, and every
// kFullLookEvery refreshes, so that a second program of a server's path is seen all the same. A map
// whose unit looks for its server itself (while it starts or closes it) asks for no look by name.
class TWindowRefresh
{
public:
    static constexpr int kFullLookEvery = 10;

    // False when a refresh was already running. The maps foundByTheirUnits are among the windowMaps.
    bool GetAllWindowHandles(TProcesses& processes, std::span<TCondorWindow* const> windowMaps,
                             std::span<const TCondorWindow* const> foundByTheirUnits = {});
    bool Running() const { return fGetAllWindowsRunning; }

private:
    bool fGetAllWindowsRunning = false;
    int fRefreshesSinceFullLook = 0;
};
