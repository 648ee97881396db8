// The chat-driven vote kick: who may start and vote, the strict majority, the target leaving, the
// time-out on the virtual clock, and every text the pilots and the operator see.

#include "core/ListBoxView.h"
#include "platform/VirtualClock.h"
#include "supervision/UserList.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Chat lines of the form "Name: command" drive a complete vote kick here, and the tests compare
// the texts it produces, in order. Chat hands a line to VoteKick, which opens a vote or records
// one, and then calls CheckVotes, which looks for a decision. The vote's state lives in the pilot
// records (KickTarget, Voted, AllowToVote) and in a timer that is enabled while a vote is open. A
// vote ends by majority, by time-out or because its target's record is gone.
const QString kPleaseVote = u"send [VoteKick] Please vote with \"votekick yes/no\"."_s;
const QString kOnlyJoined =
    u"send [VoteKick] Only current active people who already joined are allowed to vote!."_s;
const QString kSixtySeconds = u"send [VoteKick] The vote will be active for the next 60 seconds."_s;

class VoteKickTest : public ::testing::Test
{
protected:
    VoteKickTest()
    {
        // Both channels go into one list, so their relative order is tested too: "send" marks
        // texts to the server, "note" those to the operator's status.
        fUsers.SetOnSendTextToServer([this](const QString& text) { fTexts << u"send "_s + text; });
        fUsers.SetOnSendStatusTextToServer([this](const QString& text) { fTexts << u"note "_s + text; });
    }

    // Pilots connect (IDs from 11 on) and join the game.
    void Join(const QStringList& names)
    {
        for (const QString& name : names) {
            // IDs follow the order of joining: with Tom, Ann, Bob and Dan, Tom gets 11 and Dan 14,
            // the number expected in the kick command. Connecting comes first because Joined needs
            // a connected record to find.
            fUsers.Connected(name, QString::number(11 + fNextId++));
            fUsers.Joined(name);
        }
    }

    // Opens a vote of Tom against Dan with Tom, Ann, Bob and Dan joined.
    void OpenVoteOfFour()
    {
        Join({u"Tom"_s, u"Ann"_s, u"Bob"_s, u"Dan"_s});
        // Calls VoteKick alone, without CheckVotes, and clears the opening texts so that a test
        // sees only what follows.
        fUsers.VoteKick(u"Tom: startvotekick Dan"_s);
        ASSERT_TRUE(fUsers.VoteKickTimer().Enabled());
        fTexts.clear();
    }

    // What the unit does with every chat line while vote kicking is switched on.
    void Chat(const QString& line)
    {
        // The vote has to be recorded before the count, or the deciding vote would take effect
        // only with the next line.
        fUsers.VoteKick(line);
        fUsers.CheckVotes(false);
    }

    // Only for connected pilots: for others the lookup returns -1, which is no valid index.
    const TUser& Record(const QString& name) const
    {
        return fUsers.Users()[static_cast<std::size_t>(fUsers.GetUserIndexFromName(name))];
    }

    platform::VirtualClock fClock;
    TMemoryListBox fListBox;
    TUserList fUsers{fClock, &fListBox};
    QStringList fTexts;
    int fNextId = 0;
};

// Three joined pilots are just too few, as a vote needs more than three. The refusal must leave
// neither a running timer nor a marked target.
TEST_F(VoteKickTest, ThreeJoinedPilotsCannotStartAVote)
{
    Join({u"Tom"_s, u"Ann"_s, u"Bob"_s});
    Chat(u"Tom: startvotekick Bob"_s);
    EXPECT_EQ(
        fTexts,
        (QStringList{
            u"send [VoteKick] Votekicks are only allowed with more than 3 people joined the game! Vote aborted!"_s,
            u"note [VoteKick] Tom + wanted to start VoteKick against (Bob) but there are only 3 users in the game!"_s,
        }));
    EXPECT_FALSE(fUsers.VoteKickTimer().Enabled());
    EXPECT_FALSE(Record(u"Bob"_s).KickTarget);
}

TEST_F(VoteKickTest, FourJoinedPilotsOpenAVoteThatThreeYesVotesDecide)
{
    Join({u"Tom"_s, u"Ann"_s, u"Bob"_s, u"Dan"_s});
    // The command and the target are matched without regard to case. The opening texts repeat
    // "dan" as typed, while the later ones use the record's "Dan".
    Chat(u"Tom: StartVoteKick dan"_s);
    EXPECT_EQ(fTexts,
              (QStringList{
                  kPleaseVote,
                  u"send [VoteKick] As soon as more than 50% voted with yes user \"dan\" will be kicked!"_s,
                  kOnlyJoined,
                  kSixtySeconds,
                  u"note [VoteKick] Tom started VoteKick against dan!"_s,
              }));
    EXPECT_TRUE(Record(u"Dan"_s).KickTarget);
    // Starting a vote counts as voting yes, so Tom's is the first of the three votes needed.
    EXPECT_EQ(Record(u"Tom"_s).Voted, u"YES"_s);

    fTexts.clear();
    // Now 2 of 4 have voted yes, exactly 50%, which isn't enough.
    Chat(u"Ann: votekick yes"_s);
    EXPECT_EQ(fTexts, (QStringList{u"note [VoteKick] Ann voted with yes!"_s,
                                   u"note [VoteKick] Allowed Users: 4 Voted with yes: 2"_s}));
    fTexts.clear();
    // The third yes makes 75% and decides the vote. Capitals and a trailing blank don't spoil the
    // answer.
    Chat(u"Bob: VOTEKICK Yes "_s);
    EXPECT_EQ(fTexts, (QStringList{
                          u"note [VoteKick] Bob voted with yes!"_s,
                          u"note [VoteKick] Allowed Users: 4 Voted with yes: 3"_s,
                          u"send [VoteKick] More than 50% of the users want to kick \"Dan\"!"_s,
                          u"note [VoteKick] More than 50% of the users want to kick \"Dan\"!"_s,
                          u"note [VoteKick] Dan\" will be kicked!"_s,
                          u"send .kick 14"_s,
                      }));
    EXPECT_FALSE(fUsers.VoteKickTimer().Enabled());
    // The end of a vote wipes its marks from every record, including AllowToVote, so nobody holds
    // a vote until the next one opens.
    for (const TUser& user : fUsers.Users()) {
        EXPECT_TRUE(user.Voted.isEmpty() && !user.KickTarget && !user.AllowToVote) << user.Name.toStdString();
    }
}

TEST_F(VoteKickTest, FiveVotersNeedAStrictMajorityOfThree)
{
    // Half of five is 2.5, so three yes votes are needed. Tom's start, Ann's no, Bob's "maybe" and
    // Carl's yes make only 2.
    Join({u"Tom"_s, u"Ann"_s, u"Bob"_s, u"Carl"_s, u"Dan"_s});
    Chat(u"Tom: startvotekick Dan"_s);
    Chat(u"Ann: votekick no"_s);
    Chat(u"Bob: votekick maybe"_s);
    Chat(u"Carl: votekick yes"_s);
    EXPECT_EQ(fTexts.filter(u"Allowed Users"_s), (QStringList{
                                                     u"note [VoteKick] Allowed Users: 5 Voted with yes: 1"_s,
                                                     u"note [VoteKick] Allowed Users: 5 Voted with yes: 1"_s,
                                                     u"note [VoteKick] Allowed Users: 5 Voted with yes: 2"_s,
                                                 }));
    EXPECT_TRUE(fTexts.filter(u".kick"_s).isEmpty());
    EXPECT_EQ(Record(u"Ann"_s).Voted, u"NO"_s);
    EXPECT_TRUE(Record(u"Bob"_s).Voted.isEmpty());

    // "maybe" left Bob's vote empty, so he can still answer, and his yes is the third. Dan joined
    // fifth and therefore has ID 15.
    Chat(u"Bob: votekick yes"_s);
    EXPECT_EQ(fTexts.filter(u".kick"_s), QStringList{u"send .kick 15"_s});
}

TEST_F(VoteKickTest, APilotWhoJoinsAfterTheVoteOpenedHasNoVote)
{
    // Eve is connected but hasn't joined when the vote opens, which is the moment that settles who
    // may vote. Joining later gives her no vote and leaves the allowed users at 4.
    fUsers.Connected(u"Eve"_s, u"99"_s);
    OpenVoteOfFour();
    fUsers.Joined(u"Eve"_s);
    Chat(u"Eve: votekick yes"_s);
    EXPECT_TRUE(fTexts.isEmpty());
    EXPECT_TRUE(Record(u"Eve"_s).Voted.isEmpty());

    Chat(u"Ann: votekick yes"_s);
    EXPECT_EQ(fTexts.last(), u"note [VoteKick] Allowed Users: 4 Voted with yes: 2"_s);
}

TEST_F(VoteKickTest, APilotWhoConnectsDuringTheVoteHasNoVote)
{
    OpenVoteOfFour();
    // A default record has AllowToVote set, so a pilot connecting during a vote must be excluded
    // explicitly. Fay's line gets no reply, and the count stays at 4.
    Join({u"Fay"_s});
    Chat(u"Fay: votekick yes"_s);
    EXPECT_TRUE(fTexts.isEmpty());
    Chat(u"Ann: votekick yes"_s);
    EXPECT_EQ(fTexts.last(), u"note [VoteKick] Allowed Users: 4 Voted with yes: 2"_s);
}

TEST_F(VoteKickTest, TheTargetLeavingKeepsTheVoteOpenUntilItsMajority)
{
    OpenVoteOfFour();
    // Dan's record survives the disconnect and still counts among the four: 2 of 3 would already
    // be a majority, yet the vote stays open after Ann's yes. Once Bob decides it the result is
    // announced, but no kick command is sent for a pilot who has left.
    fUsers.Disconnected(u"Dan"_s);
    Chat(u"Ann: votekick yes"_s);
    EXPECT_TRUE(fUsers.VoteKickTimer().Enabled());
    Chat(u"Bob: votekick yes"_s);
    EXPECT_EQ(fTexts.filter(u"send"_s),
              QStringList{u"send [VoteKick] More than 50% of the users want to kick \"Dan\"!"_s});
    EXPECT_FALSE(fUsers.VoteKickTimer().Enabled());
}

TEST_F(VoteKickTest, AVoteWithoutTargetRecordEndsAsUserGone)
{
    OpenVoteOfFour();
    // Unlike a disconnect, this removes the records themselves, so the next CheckVotes finds no
    // target and aborts the vote.
    fUsers.NewTask();
    fUsers.CheckVotes(false);
    EXPECT_EQ(fTexts, (QStringList{u"send [VoteKick] User is gone! Vote aborted!"_s,
                                   u"note [VoteKick] User is gone! Vote aborted!"_s}));
    EXPECT_FALSE(fUsers.VoteKickTimer().Enabled());
}

TEST_F(VoteKickTest, AfterSixtySecondsTheVoteTimesOut)
{
    OpenVoteOfFour();
    // One millisecond before the end nothing may happen. Moving the clock fires nothing by itself;
    // the timer acts when it is polled.
    fClock.advance(TUserList::kVoteKickIntervalMs - 1);
    fUsers.VoteKickTimer().Poll();
    EXPECT_TRUE(fTexts.isEmpty());
    fClock.advance(1);
    fUsers.VoteKickTimer().Poll();
    EXPECT_EQ(fTexts, QStringList{u"send [StartKickVote] Time is up! Vote aborted!"_s});
    EXPECT_FALSE(fUsers.VoteKickTimer().Enabled());
    EXPECT_FALSE(Record(u"Dan"_s).KickTarget);
    EXPECT_FALSE(Record(u"Tom"_s).AllowToVote);
}

TEST_F(VoteKickTest, RefusesStartsThatCannotBeHeld)
{
    Join({u"Tom"_s, u"Ann"_s, u"Bob"_s, u"Dan"_s});
    fUsers.Connected(u"Eve"_s, u"99"_s);
    // Three refusals in turn: Zed has no record and gets only a status note, Eve is connected but
    // hasn't joined, and Tom names an unknown target. None of them may open a vote.
    Chat(u"Zed: startvotekick Dan"_s);
    Chat(u"Eve: startvotekick Dan"_s);
    Chat(u"Tom: startvotekick Nobody"_s);
    EXPECT_EQ(
        fTexts,
        (QStringList{
            u"note [VoteKick] Zed's ID not found!"_s,
            u"send [VoteKick] You have to join the game before you can start a VoteKick! Vote aborted!"_s,
            u"note [VoteKick] Eve wanted to start VoteKick against Dan without joining the game!"_s,
            u"send [VoteKick] Username unknown! Vote aborted!"_s,
            u"note [VoteKick] Tom wanted to start VoteKick with unknown username (Nobody)!"_s,
        }));

    // This start is valid and shows that the refused ones left nothing behind that blocks it.
    Chat(u"Tom: startvotekick Dan"_s);
    fTexts.clear();
    Chat(u"Ann: startvotekick Bob"_s);
    // A vote from a pilot who hasn't joined gets the same refusal as a start. It names no target,
    // hence the two blanks after "against" in the expected note.
    Chat(u"Eve: votekick yes"_s);
    EXPECT_EQ(
        fTexts,
        (QStringList{
            u"send [VoteKick] There is already another vote active! Try your VoteKick later again!"_s,
            u"note [VoteKick] Ann wanted to start a new VoteKick against Bob bt there is still another vote active!"_s,
            u"send [VoteKick] You have to join the game before you can start a VoteKick! Vote aborted!"_s,
            u"note [VoteKick] Eve wanted to start VoteKick against  without joining the game!"_s,
        }));
}

TEST_F(VoteKickTest, VotesGivenWhileIdleCountWhenTheNextVoteOpens)
{
    Join({u"Tom"_s, u"Ann"_s, u"Bob"_s, u"Dan"_s});
    // With no vote open the yes is stored but no count follows.
    Chat(u"Ann: votekick yes"_s);
    EXPECT_EQ(fTexts, QStringList{u"note [VoteKick] Ann voted with yes!"_s});
    Chat(u"Tom: startvotekick Dan"_s);
    // Ann's earlier yes, Tom's start and this vote make 3 of 4. Clearing the stored votes when a
    // vote opens would leave it at 2 and send no kick.
    Chat(u"Bob: votekick yes"_s);
    EXPECT_EQ(fTexts.filter(u".kick"_s), QStringList{u"send .kick 14"_s});
}

} // namespace
