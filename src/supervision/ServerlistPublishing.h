#pragma once

#include "core/ClockTimer.h"
#include "settings/Configuration.h"
#include "supervision/ServerListHooks.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Clock;
class Registry;
} // namespace platform
class TAlternateServerlist;
class TPageFetch;
class TServerlistWorker;

// What the program gives every unit for its server lists.
struct TServerlistServices
{
    // Where the simulator's landscapes are found; none: their versions are not known.
    const platform::Registry* Registry = nullptr;
    // Certificates to trust instead of the system's (tests, private lists).
    QString CaFile;
};

// A supervision unit's side of the server lists: while the server offers a flight the flight is
// published (its status, pilots, events, chat, stop-join changes and task database id), the server's
// external address is asked for its join link, and the simulator's public server list can be searched
// for the server. Every request runs on a worker; nothing here waits for the network.
class TServerlistPublishing final : public TServerListHooks
{
public:
    static inline const QString kNoExternalIP = QStringLiteral("[ERROR] Could not retrieve the external IP.");
    static constexpr std::uint32_t kJoinTimeSettleMs = 500;

    // What the unit shows and knows, read when needed.
    struct TUnit
    {
        const platform::Clock& Clock;
        std::function<const TConfiguration&()> Config;
        std::function<const TDedicatedServerConfig*()> Server;
        std::function<int()> Status;
        std::function<QString()> JoinCountdown;      // empty when none is shown
        std::function<QString()> RaceStartCountdown; // empty when none is shown
        std::function<QString()> Leader;
        std::function<QString()> DistanceFlown;
        std::function<bool()> FirstRun;
        std::function<bool()> ServerStarted;
        // The active flight plan's landscape and total distance (km); false when there is none.
        std::function<bool(QString& landscape, double& distance)> ActiveFlightPlan;
        // Reads the server's status box again and takes in what it shows.
        std::function<void(int status)> ReadStatusAgain;
        std::function<void(const QString& line)> WriteText;
    };

    TServerlistPublishing(TUnit unit, const TServerlistServices& services);
    ~TServerlistPublishing() override;
    TServerlistPublishing(const TServerlistPublishing&) = delete;
    TServerlistPublishing& operator=(const TServerlistPublishing&) = delete;

    void CheckForServerlist() override;
    void UpdateServerList() override;
    void DeleteServerList() override;
    void ServerlistUpdateJoinTime(int status) override;
    void ServerlistUserAdd(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserDelete(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserJoined(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted) override;
    void ServerlistTalking(const QString& talkingText, const QString& userName, bool flightIsStarted) override;
    void ServerlistCTDB(const QString& id) override;
    std::optional<QString> GetServerURL(bool tryIP) override;
    void PollTimers() override;

    bool CheckServerList(bool flightIsStarted);
    bool CreateServerList(bool flightIsStarted);
    QString GetLastingJoinTime() const;
    // Asks the IP services, the lists' own first; the answer comes later.
    void GetExternalIP();
    QString CreateServerLink() const;
    QString GetLandscapeVersion(const QString& landscape) const;

    TAlternateServerlist* Publisher() { return fServerlist.get(); }
    const QString& ExternalIP() const { return fExternalIP; }
    // A request to a web page (address, public list) is running, or a publication is still ending.
    bool Busy() const;

    // "cndr://" + the letters of "<address> <port>" + "/".
    static QString JoinLink(const QString& externalIP, int port);
    // The chat line's text after "<speaker>: ", trimmed; empty when the speaker does not say it.
    static QString SpokenText(const QString& chatLine, const QString& speaker);

private:
    void ExternalIPAnswered(const QString& address);
    void PublicListAnswered(bool fetched, const QString& page, const QString& error);
    void JoinTimeSettled();
    void DropEndedWorkers();

    TUnit fUnit;
    TServerlistServices fServices;
    std::unique_ptr<TAlternateServerlist> fServerlist;
    // Publications that ended: their workers still deliver the flight's deletion.
    std::vector<std::unique_ptr<TServerlistWorker>> fEnding;
    // Publishers that ended, freed at the next poll: the end may come from inside one of their own timers.
    std::vector<std::unique_ptr<TAlternateServerlist>> fRetired;
    bool fServerListTriedToCreate = false;
    bool fDontDeleteServerlist = false;
    QString fExternalIP;
    bool fExternalIPAsked = false; // an answer (or none) came since the last request
    std::unique_ptr<TPageFetch> fIPFetch;
    std::unique_ptr<TPageFetch> fListFetch;
    TClockTimer tmrJoinTime;
    int fJoinTimeStatus = 0;
};
