#include "RunningFlightPlans.h"

#include "orchestration/MainController.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Equal paths as the file system compares them (without regard to case on Windows).
bool SameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a) == QFileInfo(b);
}

} // namespace

QString TRunningFlightPlans::ServerRunning(const QString& flightPlan) const
{
    const auto& servers = fController.Config().Configuration.DedicatedServers;
    for (TFrameList& entry : fController.FrameList()) {
        if (!entry.ServerFrame || entry.ServerIndex < 0 || entry.ServerIndex >= static_cast<int>(servers.size())) {
            continue;
        }
        TTaskList& tasks = entry.ServerFrame->Tasklist();
        for (int task = 0; task < tasks.TaskCount(); ++task) {
            if (tasks.IsTaskRunning(task) && SameFile(tasks.GetTaskPath(task), flightPlan)) {
                return servers[static_cast<std::size_t>(entry.ServerIndex)].DisplayName;
            }
        }
    }
    return {};
}

QString TRunningFlightPlans::ServerOwningList(const QString& listFile) const
{
    const auto& servers = fController.Config().Configuration.DedicatedServers;
    for (TFrameList& entry : fController.FrameList()) {
        if (!entry.ServerFrame || entry.ServerIndex < 0 || entry.ServerIndex >= static_cast<int>(servers.size())) {
            continue;
        }
        const TDedicatedServerConfig& server = servers[static_cast<std::size_t>(entry.ServerIndex)];
        const QDir folder(server.Path);
        // The server reads its started list only while it starts; the unit's own list is written at
        // its end whatever the server does.
        if (SameFile(folder.filePath(kUnitList), listFile) ||
            (entry.ServerFrame->Status() > 0 && SameFile(folder.filePath(kServerList), listFile))) {
            return server.DisplayName;
        }
    }
    return {};
}
