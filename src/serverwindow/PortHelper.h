#pragma once

#include "core/StringArray.h"

#include <QString>

#include <vector>

struct TDedicatedServerConfig;

// One server using a port.
struct TPortServer
{
    int Index = -1; // the server's index in the settings
    QString Name;   // its display name
    bool Running = false;
    bool operator==(const TPortServer&) const = default;
};

struct TPort
{
    int PortNumber = -1;
    std::vector<TPortServer> UsedBy;
    bool Working = false;     // false once a server failed to start on it
    bool AddedByUser = false; // listed by the user as open
    bool operator==(const TPort&) const = default;
};

// The network ports the servers may use: those configured for a server and those the user listed as
// open. "Free" means only that no configured server uses the port; the network is not asked.
class TPortHelper
{
public:
    TPortHelper(const TStringArray& openPorts, const std::vector<TDedicatedServerConfig>& servers);
    explicit TPortHelper(const std::vector<TPort>& ports) : fPorts(ports) {}

    const std::vector<TPort>& Ports() const { return fPorts; }

    // clearIt: start afresh; otherwise only the server assignments go, and the Working marks stay.
    void LoadOpenPorts(const TStringArray& openPorts, const std::vector<TDedicatedServerConfig>& servers,
                       bool clearIt);
    // The user's ports, in pool order.
    void SaveOpenPorts(TStringArray& openPorts) const;
    void AssignServers(const std::vector<TDedicatedServerConfig>& servers);
    void ClearPrograms();

    void Add(int number, int index, int serverIndex, const QString& serverName, bool addedByUser);
    void Add(const QString& number, int index, int serverIndex, const QString& serverName, bool addedByUser);
    void AddServer(int portIndex, int serverIndex, const QString& serverName);
    void Delete(int index, bool resizeArray);
    void Delete(const QString& number, bool resizeArray);
    // Removes the entry at that position of the port's users (a position, not a server index).
    void DeleteServer(int portIndex, int serverIndex);

    int FindPort(int number) const;
    int FindPort(const QString& number) const;
    bool IsPortAlreadyInList(int portNumber) const { return FindPort(portNumber) >= 0; }
    bool IsPortAlreadyInList(const QString& portNumber) const { return FindPort(portNumber) >= 0; }
    // The first working port no server uses; -1 when there is none.
    int GetFreePort() const;
    void PortIsNotWorking(int portNumber);
    void PortIsNotWorking(const QString& portNumber);
    // Marks whether the server with that index runs, on every port it uses.
    void SetServerRunning(int serverIndex, bool running);

private:
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(fPorts.size()); }

    std::vector<TPort> fPorts;
};
