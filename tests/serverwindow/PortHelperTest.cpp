/*
 * Checks the pool of ports that combines those entered by the user with those the configured
 * servers occupy. A port is handed out only if the user added it, no server holds it and it has
 * not been marked as failing; the lowest such port wins, and -1 means there is none. Servers are
 * referred to by their position in the configuration list, entries of the pool by their index or
 * port number.
 */
#include "serverwindow/PortHelper.h"
#include "settings/DedicatedServerConfig.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The position in the list becomes the server's number in the pool, so the first port given
// belongs to server 0.
std::vector<TDedicatedServerConfig> serversOn(std::initializer_list<int> ports)
{
    std::vector<TDedicatedServerConfig> servers;
    for (const int port : ports) {
        TDedicatedServerConfig server;
        server.Port = port;
        server.DisplayName = u"Server on "_s + QString::number(port);
        servers.push_back(server);
    }
    return servers;
}

std::vector<int> numbers(const TPortHelper& pool)
{
    std::vector<int> result;
    for (const TPort& port : pool.Ports()) {
        result.push_back(port.PortNumber);
    }
    return result;
}

} // namespace

TEST(PortHelper, UserPortsAndServerPortsInAscendingOrder)
{
    // "open" is not a number and is dropped, and the second 28800 adds nothing. The server's 28802
    // joins the list without counting as added by the user, so it is neither saved nor offered as
    // free.
    const TPortHelper pool({u"28801"_s, u"28800"_s, u"open"_s, u"28800"_s}, serversOn({28802}));
    EXPECT_EQ(numbers(pool), (std::vector<int>{28800, 28801, 28802}));
    const TPort& serverPort = pool.Ports()[2];
    EXPECT_FALSE(serverPort.AddedByUser);
    ASSERT_EQ(serverPort.UsedBy.size(), 1u);
    EXPECT_EQ(serverPort.UsedBy[0], (TPortServer{0, u"Server on 28802"_s, false}));
    EXPECT_TRUE(pool.Ports()[0].AddedByUser && pool.Ports()[0].UsedBy.empty());
    EXPECT_EQ(pool.GetFreePort(), 28800);

    TStringArray saved;
    pool.SaveOpenPorts(saved);
    EXPECT_EQ(saved, (TStringArray{u"28800"_s, u"28801"_s})) << "ports only added for servers are not saved";
}

TEST(PortHelper, FailedPortsAreNotHandedOutAgain)
{
    TPortHelper pool({u"28800"_s, u"28801"_s}, serversOn({28802}));
    pool.PortIsNotWorking(28800);
    EXPECT_EQ(pool.GetFreePort(), 28801);
    pool.PortIsNotWorking(u"28801"_s);
    EXPECT_EQ(pool.GetFreePort(), -1);
    pool.PortIsNotWorking(12345); // not in the pool: nothing happens
    // The last argument decides whether failure marks are forgotten: false keeps both marks and
    // leaves nothing to hand out, true makes 28800 available again.
    pool.LoadOpenPorts({u"28800"_s, u"28801"_s}, serversOn({28802}), false);
    EXPECT_EQ(pool.GetFreePort(), -1) << "the marks survive a reload of the settings";
    pool.LoadOpenPorts({u"28800"_s, u"28801"_s}, serversOn({28802}), true);
    EXPECT_EQ(pool.GetFreePort(), 28800);
}

TEST(PortHelper, AMovedServerLeavesItsOldPortFree)
{
    TPortHelper pool({u"28800"_s, u"28801"_s}, serversOn({28802}));
    auto servers = serversOn({28800});
    // The old assignments have to be cleared first; assigning alone would not show that 28802 was
    // given up. Its entry stays in the list with no user, and 28800 is now taken, so 28801 is the
    // next free port.
    pool.ClearPrograms();
    pool.AssignServers(servers);
    EXPECT_EQ(numbers(pool), (std::vector<int>{28800, 28801, 28802}));
    EXPECT_EQ(pool.Ports()[0].UsedBy.size(), 1u);
    EXPECT_TRUE(pool.Ports()[2].UsedBy.empty());
    EXPECT_EQ(pool.GetFreePort(), 28801);
    pool.SetServerRunning(0, true);
    EXPECT_TRUE(pool.Ports()[0].UsedBy[0].Running);
}

TEST(PortHelper, AServerWithoutDisplayNameStillHoldsItsPort)
{
    auto servers = serversOn({28800});
    // Loading from the configuration counts a nameless server as a holder, unlike AddServer, which
    // ignores an empty name.
    servers[0].DisplayName.clear();
    const TPortHelper pool({u"28800"_s}, servers);
    EXPECT_EQ(pool.GetFreePort(), -1);
}

TEST(PortHelper, AddingAndDeletingEntries)
{
    TPortHelper pool(std::vector<TPort>{});
    pool.Add(u"x1"_s, -1, 0, u"A"_s, true);
    pool.Add(100, -1, 0, u"A"_s, false);
    pool.Add(100, -1, 1, u"B"_s, false); // the number is there already
    pool.AddServer(0, 1, u"B"_s);
    // The same server number again replaces the name instead of adding a second holder.
    pool.AddServer(0, 1, u"B renamed"_s);
    pool.AddServer(0, 2, QString()); // no name: ignored
    pool.AddServer(0, -1, u"C"_s);   // no server: ignored
    ASSERT_EQ(pool.Ports().size(), 1u);
    EXPECT_EQ(pool.Ports()[0].UsedBy, (std::vector<TPortServer>{{0, u"A"_s, false}, {1, u"B renamed"_s, false}}));
    pool.DeleteServer(0, 0);
    EXPECT_EQ(pool.Ports()[0].UsedBy.size(), 1u);

    pool.Add(200, -1, -1, QString(), true);
    EXPECT_EQ(pool.FindPort(u"200"_s), 1);
    EXPECT_EQ(pool.FindPort(u"two"_s), -1);
    EXPECT_FALSE(pool.IsPortAlreadyInList(u"x"_s));
    // With false the entry is emptied but keeps its place, so the indexes of later entries do not
    // shift. With true, as for 200 below, it is taken out and the list shrinks from 2 to 1. An
    // index past the end, such as 5, changes nothing.
    pool.Delete(0, false);
    EXPECT_EQ(pool.Ports()[0], TPort{}) << "cleared in place";
    pool.Delete(u"200"_s, true);
    EXPECT_EQ(pool.Ports().size(), 1u);
    pool.Delete(5, true);
    EXPECT_EQ(pool.Ports().size(), 1u);
}
