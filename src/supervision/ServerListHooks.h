#pragma once

#include <QString>

#include <optional>

// What a supervision unit tells the public server lists about its flight, and what it asks of them.
// A unit without them (a test) publishes nothing.
class TServerListHooks
{
public:
    virtual ~TServerListHooks() = default;

    // Has the simulator's public server list looked for the server.
    virtual void CheckForServerlist() = 0;
    // Reports the flight's status; ends the publication when the server offers no flight.
    virtual void UpdateServerList() = 0;
    virtual void DeleteServerList() = 0;
    virtual void ServerlistUpdateJoinTime(int status) = 0;
    virtual void ServerlistUserAdd(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserDelete(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserJoined(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistTalking(const QString& talkingText, const QString& userName, bool flightIsStarted) = 0;
    // The task database confirmed the running task under this id.
    virtual void ServerlistCTDB(const QString& id) = 0;
    // The server's join link "cndr://…/", empty when its address is unknown. Nothing while the address
    // is still being asked for; tryIP asks for it when it is not known yet.
    virtual std::optional<QString> GetServerURL(bool tryIP) = 0;
    // Runs the timers that are due (the event loop does it too).
    virtual void PollTimers() = 0;
};

// No server list: nothing is published and no join link is known.
class TNoServerLists final : public TServerListHooks
{
public:
    void CheckForServerlist() override {}
    void UpdateServerList() override {}
    void DeleteServerList() override {}
    void ServerlistUpdateJoinTime(int) override {}
    void ServerlistUserAdd(const QString&, bool) override {}
    void ServerlistUserDelete(const QString&, bool) override {}
    void ServerlistUserJoined(const QString&, bool) override {}
    void ServerlistUserEvent(int, const QString&, bool) override {}
    void ServerlistTalking(const QString&, const QString&, bool) override {}
    void ServerlistCTDB(const QString&) override {}
    std::optional<QString> GetServerURL(bool) override { return QString(); }
    void PollTimers() override {}
};
