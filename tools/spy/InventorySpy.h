#pragma once

#include "serverwindow/Processes.h"

#include "platform/WindowSystem.h"

#include <QString>

#include <ostream>
#include <vector>

namespace tools {

// Prints the supervisor's own process inventory for a set of search names: the processes, windows and
// controls the server window map picks from, with the rectangles it compares. The names are taken as
// given, the way the supervisor registers a server's path; for a name that finds nothing, the other
// processes of the same file name are shown: a server run from another folder is the usual cause.
class InventorySpy
{
public:
    explicit InventorySpy(platform::WindowSystem& windows);

    // Returns how many of the names found no process.
    int print(const std::vector<QString>& searchNames, std::ostream& out);

private:
    void printProcess(const TProcessItem& process, std::ostream& out) const;
    void printNearMisses(const QString& searchName, std::ostream& out);
    bool found(const QString& searchName) const;
    bool inInventory(platform::ProcessId process) const;

    platform::WindowSystem& fWindows;
    TProcesses fProcesses;
};

} // namespace tools
