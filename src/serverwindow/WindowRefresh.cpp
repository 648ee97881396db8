#include "WindowRefresh.h"

#include "CondorWindow.h"
#include "Processes.h"

#include "core/TraceScope.h"

#include <memory>

bool TWindowRefresh::GetAllWindowHandles(TProcesses& processes, std::span<TCondorWindow* const> windowMaps)
{
    if (fGetAllWindowsRunning) {
        return false;
    }
    TTraceScope trace("TfrmMain.GetAllWindowHandles");
    fGetAllWindowsRunning = true;
    // Whatever happens below, the next refresh must not find the flag still set.
    const std::unique_ptr<bool, void (*)(bool*)> running(&fGetAllWindowsRunning, [](bool* flag) { *flag = false; });
    processes.ResetFilenamesInUse();
    for (TCondorWindow* map : windowMaps) {
        processes.AddSearchFilename(map->Path());
        map->Clear();
    }
    processes.Refresh();
    for (const TProcessItem& process : processes.Items()) {
        for (TCondorWindow* map : windowMaps) {
            if (process.Filename() == map->Path()) {
                map->NewData(&process);
            }
        }
    }
    return true;
}
