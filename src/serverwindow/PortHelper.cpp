/*
 * Maintains a pool of ports, each with the servers assigned to it. LoadOpenPorts enters the user's
 * ports, lets AssignServers attach the configured servers and sorts by number; GetFreePort then
 * picks from the result. Add keeps a number from entering twice. Methods address ports by pool
 * index, which a load or an erasing Delete can shift, so an index should be looked up again with
 * FindPort afterwards.
 */
#include "PortHelper.h"

#include "core/TextFunctions.h"
#include "settings/DedicatedServerConfig.h"

#include <algorithm>

TPortHelper::TPortHelper(const TStringArray& openPorts, const std::vector<TDedicatedServerConfig>& servers)
{
    LoadOpenPorts(openPorts, servers, true);
}

void TPortHelper::LoadOpenPorts(const TStringArray& openPorts, const std::vector<TDedicatedServerConfig>& servers,
                                bool clearIt)
{
    if (clearIt) {
        fPorts.clear();
    } else {
        ClearPrograms();
    }
    // The user's ports go in before the servers' because Add ignores a known number: the other way
    // round, a port that a server uses would not be marked AddedByUser. Server index -1 leaves the
    // port without users.
    for (const QString& port : openPorts) {
        Add(port, -1, -1, QString(), true);
    }
    AssignServers(servers);
    // Sorting makes GetFreePort return the lowest free number. With open ports 5001 and 5000 and
    // one server on 5001, the pool ends as 5000, 5001 and 5000 is free.
    std::sort(fPorts.begin(), fPorts.end(),
              [](const TPort& a, const TPort& b) { return a.PortNumber < b.PortNumber; });
}

void TPortHelper::SaveOpenPorts(TStringArray& openPorts) const
{
    openPorts.clear();
    for (const TPort& port : fPorts) {
        // Ports that came in only through a server's configuration are left out, so they do not
        // turn into user ports at the next load.
        if (port.AddedByUser) {
            openPorts << QString::number(port.PortNumber);
        }
    }
}

void TPortHelper::AssignServers(const std::vector<TDedicatedServerConfig>& servers)
{
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const auto& server = servers[i];
        const int serverIndex = static_cast<int>(i);
        // A server without a display name still holds its port; unnamed, it would look free.
        const QString name = !server.DisplayName.isEmpty() ? server.DisplayName
                             : !server.ServerName.isEmpty() ? server.ServerName
                                                            : QStringLiteral("Server %1").arg(serverIndex + 1);
        // Add would drop the server if its port is already listed, so a known port goes through
        // AddServer instead. Servers with the same port thus share one entry.
        const int existing = FindPort(server.Port);
        if (existing < 0) {
            Add(server.Port, -1, serverIndex, name, false);
        } else {
            AddServer(existing, serverIndex, name);
        }
    }
}

void TPortHelper::ClearPrograms()
{
    for (TPort& port : fPorts) {
        port.UsedBy.clear();
    }
}

void TPortHelper::Add(int number, int index, int serverIndex, const QString& serverName, bool addedByUser)
{
    if (IsPortAlreadyInList(number)) {
        return;
    }
    // A valid index reuses that slot, such as one blanked by Delete; any other, like -1, appends a
    // new port at the end without sorting.
    if (!valid(index)) {
        index = static_cast<int>(fPorts.size());
        fPorts.emplace_back();
    }
    TPort& port = fPorts[static_cast<std::size_t>(index)];
    port.PortNumber = number;
    port.Working = true;
    port.AddedByUser = addedByUser;
    AddServer(index, serverIndex, serverName);
}

void TPortHelper::Add(const QString& number, int index, int serverIndex, const QString& serverName,
                      bool addedByUser)
{
    std::int32_t value = 0;
    // Text that is not an integer is skipped silently, so one bad entry does not stop a load.
    if (TryStrToInt(number, value)) {
        Add(value, index, serverIndex, serverName, addedByUser);
    }
}

void TPortHelper::AddServer(int portIndex, int serverIndex, const QString& serverName)
{
    if (!valid(portIndex) || serverIndex < 0 || serverName.isEmpty()) {
        return;
    }
    auto& users = fPorts[static_cast<std::size_t>(portIndex)].UsedBy;
    const auto listed =
        std::find_if(users.begin(), users.end(), [serverIndex](const TPortServer& s) { return s.Index == serverIndex; });
    // A server already listed only gets its new name; its Running mark stays.
    if (listed != users.end()) {
        listed->Name = serverName;
    } else {
        users.push_back({serverIndex, serverName, false});
    }
}

void TPortHelper::Delete(int index, bool resizeArray)
{
    if (!valid(index)) {
        return;
    }
    // Erasing moves the later ports down one index. Blanking keeps the indices and leaves a slot
    // with number -1 that is not Working, so GetFreePort passes over it.
    if (resizeArray) {
        fPorts.erase(fPorts.begin() + index);
    } else {
        fPorts[static_cast<std::size_t>(index)] = TPort{};
    }
}

// An unknown or unreadable number becomes index -1, which the other overload ignores.
void TPortHelper::Delete(const QString& number, bool resizeArray) { Delete(FindPort(number), resizeArray); }

void TPortHelper::DeleteServer(int portIndex, int serverIndex)
{
    if (!valid(portIndex)) {
        return;
    }
    auto& users = fPorts[static_cast<std::size_t>(portIndex)].UsedBy;
    // With servers 4 and 7 listed on the port, position 1 removes server 7.
    if (serverIndex >= 0 && serverIndex < static_cast<int>(users.size())) {
        users.erase(users.begin() + serverIndex);
    }
}

int TPortHelper::FindPort(int number) const
{
    const auto found =
        std::find_if(fPorts.begin(), fPorts.end(), [number](const TPort& port) { return port.PortNumber == number; });
    return found == fPorts.end() ? -1 : static_cast<int>(found - fPorts.begin());
}

int TPortHelper::FindPort(const QString& number) const
{
    std::int32_t value = 0;
    return TryStrToInt(number, value) ? FindPort(value) : -1;
}

int TPortHelper::GetFreePort() const
{
    // Takes the first match in pool order, so a port added since the last sort comes after the
    // others even if its number is lower.
    const auto free = std::find_if(fPorts.begin(), fPorts.end(),
                                   [](const TPort& port) { return port.UsedBy.empty() && port.Working; });
    return free == fPorts.end() ? -1 : free->PortNumber;
}

void TPortHelper::PortIsNotWorking(int portNumber)
{
    const int index = FindPort(portNumber);
    if (index >= 0) {
        // The mark outlasts a load without clearIt; a load with it builds the port anew as
        // working.
        fPorts[static_cast<std::size_t>(index)].Working = false;
    }
}

void TPortHelper::PortIsNotWorking(const QString& portNumber)
{
    std::int32_t value = 0;
    if (TryStrToInt(portNumber, value)) {
        PortIsNotWorking(value);
    }
}

// Each load rebuilds the user lists with Running false, so the running servers must be marked
// again afterwards.
void TPortHelper::SetServerRunning(int serverIndex, bool running)
{
    for (TPort& port : fPorts) {
        for (TPortServer& server : port.UsedBy) {
            if (server.Index == serverIndex) {
                server.Running = running;
            }
        }
    }
}
