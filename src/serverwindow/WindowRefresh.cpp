#include "WindowRefresh.h"

#include "CondorWindow.h"
#include "Processes.h"

#include "core/TraceScope.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The processes the maps hold, each once; nothing when a map holds none that its unit does not look
// for itself.
std::optional<std::vector<TProcesses::KnownProcess>> ProcessesOfEveryMap(std::span<TCondorWindow* const> windowMaps,
                                                          std::span<const TCondorWindow* const> foundByTheirUnits)
{
    std::vector<TProcesses::KnownProcess> known;
    for (const TCondorWindow* map : windowMaps) {
        const TProcessItem* process = map->Process();
        if (process == nullptr) {
            if (std::find(foundByTheirUnits.begin(), foundByTheirUnits.end(), map) == foundByTheirUnits.end()) {
                return std::nullopt;
            }
            continue;
        }
        const bool listed = std::any_of(known.begin(), known.end(), [process](const TProcesses::KnownProcess& entry) {
            return entry.ProcID == process->ProcID();
        });
        if (!listed) {
            // Under the map's path, as a look by name would have listed it for this map.
            known.push_back({process->ProcID(), process->StartTime(), map->Path()});
        }
    }
    return known;
}

} // namespace

bool TWindowRefresh::GetAllWindowHandles(TProcesses& processes, std::span<TCondorWindow* const> windowMaps,
                                         std::span<const TCondorWindow* const> foundByTheirUnits)
{
    if (fGetAllWindowsRunning) {
        return false;
    }
    TTraceScope trace("TfrmMain.GetAllWindowHandles");
    fGetAllWindowsRunning = true;
    // Whatever happens below, the next refresh must not find the flag still set.
    const std::unique_ptr<bool, void (*)(bool*)> running(&fGetAllWindowsRunning, [](bool* flag) { *flag = false; });
    // Taken before the maps let go: they may point into the inventory about to be rebuilt.
    const bool fullLookDue = fRefreshesSinceFullLook + 1 >= kFullLookEvery;
    const std::optional<std::vector<TProcesses::KnownProcess>> known =
        fullLookDue ? std::nullopt : ProcessesOfEveryMap(windowMaps, foundByTheirUnits);
    processes.ResetFilenamesInUse();
    for (TCondorWindow* map : windowMaps) {
        processes.AddSearchFilename(map->Path());
        map->Clear();
    }
    if (known && processes.RefreshKnown(*known)) {
        ++fRefreshesSinceFullLook;
    } else {
        processes.Refresh();
        fRefreshesSinceFullLook = 0;
    }
    for (const TProcessItem& process : processes.Items()) {
        for (TCondorWindow* map : windowMaps) {
            if (process.Filename() == map->Path()) {
                map->NewData(&process);
            }
        }
    }
    return true;
}
