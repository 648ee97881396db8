// The pilot list: records sorted by name, the list box kept in step, lookups, kick and ban, warnings.

#include "supervision/UserList.h"

#include "core/ListBoxView.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

// These tests drive the pilot list through the events a server reports and compare its records
// with a list box kept in memory. Records stay sorted by name and outlive a disconnect, whereas
// the list box shows connected pilots only, so an index into one isn't an index into the other;
// each record's ListBoxIndex links the two. Commands to the server and announcements of a first
// pilot leave through callbacks, which the fixture collects in fSent and fFirstConnects. Tests
// that change connections call ExpectListBoxInStep to check the link in both directions.
class UserListTest : public ::testing::Test
{
protected:
    UserListTest()
    {
        fUsers.SetOnSendTextToServer([this](const QString& text) { fSent << text; });
        fUsers.SetOnFirstUserConnected([this] { ++fFirstConnects; });
    }

    // Names come in record order and include disconnected pilots.
    QStringList Names() const
    {
        QStringList names;
        for (const TUser& user : fUsers.Users()) {
            names << user.Name;
        }
        return names;
    }

    // Every connected record points at its own name in the list box; no other record points anywhere.
    void ExpectListBoxInStep() const
    {
        int shown = 0;
        for (const TUser& user : fUsers.Users()) {
            if (!user.Connected) {
                EXPECT_EQ(user.ListBoxIndex, TUser::kNoListBoxEntry) << user.Name.toStdString();
                continue;
            }
            // These two checks guard the at() below. A failed ASSERT leaves only this helper, not
            // the test that called it.
            ASSERT_GE(user.ListBoxIndex, 0) << user.Name.toStdString();
            ASSERT_LT(user.ListBoxIndex, fListBox.count());
            EXPECT_EQ(fListBox.items().at(user.ListBoxIndex), user.Name);
            ++shown;
        }
        // Catches the opposite error: a name left in the list box that no connected record points
        // at.
        EXPECT_EQ(shown, fListBox.count());
    }

    platform::VirtualClock fClock;
    TMemoryListBox fListBox;
    TUserList fUsers{fClock, &fListBox};
    QStringList fSent;
    int fFirstConnects = 0;
};

TEST_F(UserListTest, SortsRecordsAndListBoxOrdinally)
{
    // Ordinal order compares character codes, so every capital sorts before every small letter:
    // "Carl" comes before "alice".
    fUsers.Connected(u"Bob"_s, u"1"_s);
    fUsers.Connected(u"alice"_s, u"2"_s);
    fUsers.Connected(u"Carl"_s, u"3"_s);
    EXPECT_EQ(Names(), (QStringList{u"Bob"_s, u"Carl"_s, u"alice"_s}));
    EXPECT_EQ(fListBox.items(), (QStringList{u"Bob"_s, u"Carl"_s, u"alice"_s}));
    ExpectListBoxInStep();
}

TEST_F(UserListTest, ListBoxIndexesFollowInsertionsAndRemovals)
{
    // The order D, B, A, C inserts twice at the front and once in the middle (A B D becomes A B C
    // D), so indexes already handed out have to move up.
    for (const auto& [name, id] :
         {std::pair{u"D"_s, u"4"_s}, {u"B"_s, u"2"_s}, {u"A"_s, u"1"_s}, {u"C"_s, u"3"_s}}) {
        fUsers.Connected(name, id);
        ExpectListBoxInStep();
    }
    // The small "b" must find "B", as names are matched without regard to case. Taking out a
    // middle entry moves C and D down by one; the next removal takes the last entry and moves
    // nothing.
    fUsers.Disconnected(u"b"_s);
    ExpectListBoxInStep();
    fUsers.Disconnected(u"D"_s);
    ExpectListBoxInStep();
    EXPECT_EQ(fListBox.items(), (QStringList{u"A"_s, u"C"_s}));
    // Row 1 of the list box is C, yet C's record is at index 2 because B's disconnected record is
    // still there. The ID has to be found through ListBoxIndex, not by using the row as a record
    // index.
    fListBox.select(1);
    EXPECT_EQ(fUsers.GetSelectedID(), u"3"_s);
}

// A new ID means a new record, so there are two Toms, but Count() and GetID() see only the
// connected one.
TEST_F(UserListTest, ReconnectUnderANewIdKeepsTheOldRecordAndShowsTheNameOnce)
{
    fUsers.Connected(u"Tom"_s, u"1"_s);
    fUsers.Disconnected(u"Tom"_s);
    fUsers.Connected(u"Tom"_s, u"2"_s);
    ASSERT_EQ(fUsers.Users().size(), 2u);
    EXPECT_EQ(fUsers.Count(), 1);
    EXPECT_EQ(fListBox.items(), QStringList{u"Tom"_s});
    EXPECT_EQ(fUsers.GetID(u"tom"_s), u"2"_s);
    EXPECT_TRUE(std::ranges::any_of(fUsers.Users(), [](const TUser& user) { return user.Disconnected; }));
    ExpectListBoxInStep();
}

// The ID decides which record is meant: a repeated connect reuses the connected record and drops
// its progress, here JoinedGame, instead of adding a second one.
TEST_F(UserListTest, AConnectLineForAConnectedIdResetsThatRecord)
{
    fUsers.Connected(u"Tom"_s, u"1"_s);
    fUsers.Joined(u"Tom"_s);
    fUsers.Connected(u"Tom"_s, u"1"_s);
    ASSERT_EQ(fUsers.Users().size(), 1u);
    EXPECT_FALSE(fUsers.Users()[0].JoinedGame);
    EXPECT_EQ(fListBox.items(), QStringList{u"Tom"_s});
    ExpectListBoxInStep();
}

// ID 1 comes back as Tim while Tom's record is still connected. The record is taken over, so "Tom"
// has to leave the list box and "Tim" has to be sorted in after "Ann".
TEST_F(UserListTest, ARecordReusedUnderAnotherNameLeavesNoStaleName)
{
    fUsers.Connected(u"Tom"_s, u"1"_s);
    fUsers.Connected(u"Ann"_s, u"2"_s);
    fUsers.Connected(u"Tim"_s, u"1"_s);
    EXPECT_EQ(fListBox.items(), (QStringList{u"Ann"_s, u"Tim"_s}));
    ExpectListBoxInStep();
}

// The announcement depends on nobody being connected, not on the list being empty: Bob triggers
// the second one although the records of Tom and Ann remain.
TEST_F(UserListTest, FirstConnectToAnEmptyServerIsAnnounced)
{
    fUsers.Connected(u"Tom"_s, u"1"_s);
    fUsers.Connected(u"Ann"_s, u"2"_s);
    EXPECT_EQ(fFirstConnects, 1);
    fUsers.Disconnected(u"Tom"_s);
    fUsers.Disconnected(u"Ann"_s);
    fUsers.Connected(u"Bob"_s, u"3"_s);
    EXPECT_EQ(fFirstConnects, 2);
}

TEST_F(UserListTest, LookupsSeeConnectedRecordsOnly)
{
    fUsers.Connected(u"Tom"_s, u"1"_s);
    fUsers.Connected(u"Ann"_s, u"2"_s);
    fUsers.Disconnected(u"Ann"_s);
    // Ann's disconnected record still occupies index 0, which puts Tom at 1 while a lookup of Ann
    // gives -1.
    EXPECT_EQ(fUsers.GetUserIndexFromName(u"TOM"_s), 1);
    EXPECT_EQ(fUsers.GetUserIndexFromName(u"Ann"_s), -1);
    EXPECT_EQ(fUsers.GetUserIndexFromName(QString()), -1);
    EXPECT_EQ(fUsers.GetUserIndexFromID(u"1"_s), 1);
    EXPECT_EQ(fUsers.GetUserIndexFromID(u"2"_s), -1);
    EXPECT_EQ(fUsers.GetUserIndexFromID(QString()), -1);
    EXPECT_EQ(fUsers.GetUsername(u"1"_s), u"Tom"_s);
    EXPECT_EQ(fUsers.GetUsername(u"2"_s), QString());
    EXPECT_TRUE(fUsers.WereUsersConnectedOnServer());
    // Events go through the same lookup, so a crash reported for a disconnected pilot changes
    // nothing. Index 0 is Ann.
    fUsers.Crashed(u"Ann"_s);
    EXPECT_FALSE(fUsers.Users()[0].Crashed);
}

TEST_F(UserListTest, AllLandedLooksAtConnectedPilotsOnly)
{
    // With no pilots connected the answer is true, so a caller can't take it as proof that anybody
    // flew.
    EXPECT_TRUE(fUsers.AreAllUsersLanded());
    fUsers.Connected(u"Tom"_s, u"1"_s);
    fUsers.Connected(u"Ann"_s, u"2"_s);
    fUsers.Connected(u"Bob"_s, u"3"_s);
    fUsers.Landed(u"Tom"_s);
    EXPECT_FALSE(fUsers.AreAllUsersLanded());
    fUsers.Landed(u"Ann"_s);
    // Bob never landed; his disconnect alone turns the answer to true.
    fUsers.Disconnected(u"Bob"_s);
    EXPECT_TRUE(fUsers.AreAllUsersLanded());
}

TEST_F(UserListTest, OnlyTheFirstBadWordIsAWarning)
{
    // A name without a record also gives true, with nothing to count it on. For a known pilot only
    // the first call does, and later ones leave Warned at 1.
    EXPECT_TRUE(fUsers.AddWarning(u"Nobody"_s));
    fUsers.Connected(u"Tom"_s, u"1"_s);
    EXPECT_TRUE(fUsers.AddWarning(u"Tom"_s));
    EXPECT_FALSE(fUsers.AddWarning(u"tom"_s));
    EXPECT_EQ(fUsers.Users()[0].Warned, 1);
}

TEST_F(UserListTest, OutLandedMeansStartedLandedAndNotFinished)
{
    struct Case
    {
        bool startedTask;
        bool finished;
        bool landed;
        bool outLanded;
    };
    const Case cases[] = {{true, false, true, true},
                          {true, true, true, false},
                          {false, false, true, false},
                          {true, false, false, false}};
    for (const Case& test : cases) {
        // Clearing first keeps the flags of one case from leaking into the next, since all of them
        // use the same name and ID.
        fUsers.ClearUserlist();
        fUsers.Connected(u"Tom"_s, u"1"_s);
        if (test.startedTask) {
            fUsers.StartedTask(u"Tom"_s);
        }
        if (test.finished) {
            fUsers.Finished(u"Tom"_s);
        }
        if (test.landed) {
            fUsers.Landed(u"Tom"_s);
        }
        EXPECT_EQ(fUsers.OutLanded(u"Tom"_s), test.outLanded);
    }
    EXPECT_FALSE(fUsers.OutLanded(QString()));
    EXPECT_FALSE(fUsers.OutLanded(u"Nobody"_s));
}

TEST_F(UserListTest, TakesTheIdFromAConnectLine)
{
    // Case and a blank before the bracket don't matter. "disconnected" must not pass although it
    // contains "connected", and a name with a closing bracket of its own yields no ID.
    const std::pair<QString, QString> cases[] = {
        {u"Tom(1234) connected."_s, u"1234"_s}, {u"Tom (12) CONNECTED."_s, u"12"_s},
        {u"Tom connected."_s, u""_s},           {u"Tom)(1) connected."_s, u""_s},
        {u"Tom(1) disconnected."_s, u""_s},     {u"Tom(1) entered the game."_s, u""_s},
    };
    for (const auto& [line, id] : cases) {
        EXPECT_EQ(TUserList::GetUserIDFromServerText(line), id) << line.toStdString();
    }
}

TEST_F(UserListTest, KicksAndBansConnectedPilotsByTheirId)
{
    fUsers.Connected(u"Tom"_s, u"7"_s);
    fUsers.Connected(u"Ann"_s, u"8"_s);
    fUsers.Connected(u"Bob"_s, u"9"_s);
    fUsers.Joined(u"Tom"_s);
    fUsers.Disconnected(u"Bob"_s);

    fUsers.KickUser(u"7"_s);
    fUsers.BanUser(u"8"_s);
    // ID 9 belongs to a disconnected pilot and 42 to nobody, so neither call may send a command.
    fUsers.KickUser(u"9"_s);
    fUsers.BanUser(u"42"_s);
    EXPECT_EQ(fSent, (QStringList{u".kick 7"_s, u".ban 8"_s}));

    fSent.clear();
    // Nothing is selected yet, so this sends nothing; the only command expected comes from the ban
    // after the selection.
    fUsers.KickSelectUser();
    fListBox.select(fListBox.items().indexOf(u"Tom"_s));
    fUsers.BanSelectUser();
    EXPECT_EQ(fSent, QStringList{u".ban 7"_s});

    fSent.clear();
    // The first call kicks both connected pilots in record order, Ann (8) and then Tom (7). The
    // second kicks only Ann, because Tom has joined the game.
    fUsers.KickAllUsers();
    fUsers.KickAllGUIUsers();
    EXPECT_EQ(fSent, (QStringList{u".kick 8"_s, u".kick 7"_s, u".kick 8"_s}));
}

TEST_F(UserListTest, ClearingEmptiesRecordsAndListBox)
{
    fUsers.Connected(u"Tom"_s, u"7"_s);
    fUsers.Connected(u"Ann"_s, u"8"_s);
    // NewTask drops the records even of pilots who are still connected, and with them the memory
    // that anyone ever was.
    fUsers.NewTask();
    EXPECT_TRUE(fUsers.Users().empty());
    EXPECT_TRUE(fListBox.items().isEmpty());
    EXPECT_FALSE(fUsers.WereUsersConnectedOnServer());
}

TEST_F(UserListTest, ResettingOneRecordLeavesTheOthersAndIgnoresIndexesOutside)
{
    fUsers.Connected(u"Ann"_s, u"8"_s);
    fUsers.Connected(u"Tom"_s, u"7"_s);
    fUsers.Joined(u"Tom"_s);
    fUsers.Landed(u"Tom"_s);
    fUsers.AddWarning(u"Ann"_s);
    // Collects the fields to compare into a tuple. AllowToVote isn't among them and is checked on
    // its own below.
    const auto stateOf = [](const TUser& user) {
        return std::tuple(user.Name, user.ID, user.Connected, user.JoinedGame, user.Landed, user.Warned,
                          user.ListBoxIndex);
    };
    // This is a copy, because auto drops the reference; later changes to the list don't reach it.
    const auto before = fUsers.Users();

    // With two records, 2 is the first index past the end and -1 is what a failed lookup returns.
    // Both must be ignored.
    fUsers.SetDefaultValues(2);
    fUsers.SetDefaultValues(-1);
    ASSERT_EQ(fUsers.Users().size(), 2U);
    EXPECT_EQ(stateOf(fUsers.Users()[0]), stateOf(before[0]));
    EXPECT_EQ(stateOf(fUsers.Users()[1]), stateOf(before[1]));

    fUsers.SetDefaultValues(1);
    EXPECT_EQ(stateOf(fUsers.Users()[1]), stateOf(TUser{}));
    EXPECT_TRUE(fUsers.Users()[1].AllowToVote);
    EXPECT_EQ(stateOf(fUsers.Users()[0]), stateOf(before[0]));
    EXPECT_EQ(fUsers.Users()[0].Warned, 1);
}

// A null list box is allowed: records are kept as usual, and the selected ID is simply empty.
TEST(UserListWithoutListBoxTest, KeepsRecordsAndSelectsNothing)
{
    platform::VirtualClock clock;
    TUserList users(clock, nullptr);
    users.Connected(u"Tom"_s, u"7"_s);
    users.Disconnected(u"Tom"_s);
    users.Connected(u"Tom"_s, u"8"_s);
    EXPECT_EQ(users.Count(), 1);
    EXPECT_EQ(users.GetSelectedID(), QString());
}

} // namespace
