#pragma once

#include <QString>

// Where a supervision unit reports its server to the public server lists and the task database. A unit
// without them (none configured, or a test) publishes nothing.
class TServerListHooks
{
public:
    virtual ~TServerListHooks() = default;

    virtual void CheckForServerlist() = 0;
    virtual void UpdateServerList() = 0;
    virtual void DeleteServerList() = 0;
    virtual void ServerlistUpdateJoinTime(int status) = 0;
    virtual void ServerlistUserAdd(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserDelete(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserJoined(const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted) = 0;
    virtual void ServerlistTalking(const QString& talkingText, const QString& userName, bool flightIsStarted) = 0;

    // The task database: look the running task up, and report it when it ends.
    virtual void StartCTDB() = 0;
    virtual void SendCTDB() = 0;
    // The running task is one the task database knows.
    virtual bool CTDB() const = 0;
};

// No server list configured: nothing is published and no task is known.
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
    void StartCTDB() override {}
    void SendCTDB() override {}
    bool CTDB() const override { return false; }
};
