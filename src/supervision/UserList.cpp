/*
 * Keeps a record for each pilot the server reports, mirrors the connected ones in an optional list
 * box, and runs votes to kick a pilot. Connected fills a record; later events find it by name
 * among the connected records and change its flags, and unknown names are ignored. A disconnected
 * pilot's record stays until the list is cleared, so the list can hold old and new records of one
 * pilot. Commands and notes leave through callbacks, which may be unset. Each ListBoxIndex must
 * match the rows of the list box, so insertions and deletions there shift the indexes of the
 * others.
 */
#include "supervision/UserList.h"

#include "core/ListBoxView.h"
#include "core/TextFunctions.h"
#include "core/TraceScope.h"
#include "supervision/CaseInsensitiveText.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// CastVote upper-cases an answer before comparing it, so these texts must stay in upper case.
const QString kYes = u"YES"_s;
const QString kNo = u"NO"_s;

bool IsGreater(const QString& text, const QString& than)
{
    // Case counts, so "Zulu" sorts before "alpha". Records and list box use the same order.
    return QString::compare(text, than, Qt::CaseSensitive) > 0;
}

QString NameParameter(const QString& userName)
{
    return u"userName="_s + userName;
}

} // namespace

TUserList::TUserList(const platform::Clock& clock, TListBoxView* listBox)
    : fListBox(listBox), tmrVoteKick(clock, kVoteKickIntervalMs, [this] { tmrVoteKickTimer(); })
{
    TTraceScope trace("TUserList.Create");
    // Also empties a list box that already holds rows, so that records and rows start in step.
    ClearUserlist();
}

TUserList::~TUserList()
{
    TTraceScope trace("TUserList.Destroy");
    // The list box, when there is one, must still exist here, because its rows are deleted.
    ClearUserlist();
}

int TUserList::Count() const
{
    return static_cast<int>(std::ranges::count_if(fUsers, &TUser::Connected));
}

int TUserList::CountJoined() const
{
    // Disconnected clears JoinedGame, so pilots who have left are not counted although their
    // records remain.
    return static_cast<int>(std::ranges::count_if(fUsers, &TUser::JoinedGame));
}

void TUserList::NewTask()
{
    TTraceScope trace("TUserList.NewTask");
    ClearUserlist();
}

void TUserList::ServerStopped()
{
    TTraceScope trace("TUserList.ServerStopped");
    ClearUserlist();
}

// --- records ---

TUser* TUserList::ConnectedUser(const QString& userName)
{
    // The result points into the vector: it is good only until a record is inserted or the list is
    // cleared.
    const int index = GetUserIndexFromName(userName);
    return index < 0 ? nullptr : &fUsers[static_cast<std::size_t>(index)];
}

int TUserList::GetUserIndexFromID(const QString& userID) const
{
    // Without this test an empty ID would match a connected record that has no ID.
    if (userID.isEmpty()) {
        return -1;
    }
    const auto found = std::ranges::find_if(
        fUsers, [&userID](const TUser& user) { return user.Connected && user.ID == userID; });
    return found == fUsers.end() ? -1 : static_cast<int>(found - fUsers.begin());
}

int TUserList::GetUserIndexFromName(const QString& userName) const
{
    if (userName.isEmpty()) {
        return -1;
    }
    // Names are looked up for every pilot line; plain ASCII ones, nearly all, need no upper-cased copy.
    const bool ascii = IsAsciiText(userName);
    // Connected builds NameKey with the same toUpper. Both sides must be folded alike, or names
    // with letters beyond ASCII would not be found.
    const QString key = ascii ? QString() : userName.toUpper();
    const auto found = std::ranges::find_if(fUsers, [&](const TUser& user) {
        return user.Connected && (ascii ? AsciiUpperEquals(userName, user.NameKey) : user.NameKey == key);
    });
    return found == fUsers.end() ? -1 : static_cast<int>(found - fUsers.begin());
}

void TUserList::SetDefaultValues(int userIndex)
{
    if (userIndex < 0 || userIndex >= static_cast<int>(fUsers.size())) {
        if (TTraceLog* traceLog = TTraceLog::Installed()) {
            traceLog->TraceText(u"userIndex out of range!"_s);
        }
        return;
    }
    // This wipes ListBoxIndex too, which is why Connected saves it beforehand.
    fUsers[static_cast<std::size_t>(userIndex)] = TUser{};
}

void TUserList::AssignUser(TUser& destination, const TUser& source)
{
    destination = source;
}

// Empties records and list box together. The vote timer keeps running: an open vote then ends
// either in CheckVotes, which finds no target any more, or when its time is up.
void TUserList::ClearUserlist()
{
    TTraceScope trace("TUserList.ClearUserlist");
    for (int index = 0; index < static_cast<int>(fUsers.size()); ++index) {
        SetDefaultValues(index);
    }
    fUsers.clear();
    if (fListBox != nullptr) {
        // Deleting from the last row down keeps the numbers of the remaining rows valid.
        for (int item = fListBox->count() - 1; item >= 0; --item) {
            fListBox->deleteItem(item);
        }
    }
}

bool TUserList::WereUsersConnectedOnServer() const
{
    // Stays true after the last pilot has left, because disconnected records are kept until the
    // next clearing.
    return !fUsers.empty();
}

QString TUserList::GetUsername(const QString& ID) const
{
    const int index = GetUserIndexFromID(ID);
    return index < 0 ? QString() : fUsers[static_cast<std::size_t>(index)].Name;
}

QString TUserList::GetID(const QString& Username) const
{
    const int index = GetUserIndexFromName(Username);
    return index < 0 ? QString() : fUsers[static_cast<std::size_t>(index)].ID;
}

QString TUserList::GetUserIDFromServerText(const QString& serverText)
{
    if (!ContainsText(serverText, u") connected."_s)) {
        return {};
    }
    // From "Bravo (AB12) connected." this takes AB12. Text without the closing phrase, or with the
    // brackets in the wrong order, gives an empty ID.
    const auto open = serverText.indexOf(u'(');
    const auto close = serverText.indexOf(u')');
    return open >= 0 && open < close ? serverText.mid(open + 1, close - open - 1) : QString();
}

// --- connecting and the list box ---

void TUserList::Connected(const QString& userName, const QString& userID)
{
    TTraceScope trace("TUserList.Connected",
                      [&] { return NameParameter(userName) + u" userID="_s + userID; });
    if (userName.isEmpty()) {
        return;
    }
    // Tested before the new record exists, so the callback comes for the first pilot and again
    // when someone connects after all have left. It runs before an index is taken, as it might
    // change the list.
    if (Count() == 0 && fOnFirstUserConnected) {
        fOnFirstUserConnected();
    }
    // Only connected records match, so a pilot coming back after a disconnect gets a new record
    // and the old one keeps its flags.
    int index = GetUserIndexFromID(userID);
    if (index < 0) {
        index = InsertSortedRecord(userName);
    }
    TUser& user = fUsers[static_cast<std::size_t>(index)];
    // Has to be decided before SetDefaultValues clears the name and row number it relies on.
    const bool keep = KeepsListBoxEntry(user, userName);
    if (!keep) {
        // A record reused under another name must not leave its old name behind in the list.
        DeleteListBoxEntry(user);
    }
    const int listBoxIndex = keep ? user.ListBoxIndex : TUser::kNoListBoxEntry;
    SetDefaultValues(index);
    user.Name = userName;
    user.NameKey = userName.toUpper();
    user.ID = userID;
    user.Connected = true;
    user.ListBoxIndex = listBoxIndex;
    // The voters of a running vote were fixed when it opened.
    user.AllowToVote = !VoteRunning();
    if (!keep) {
        // Done last, since the row is placed by the name just stored in the record.
        InsertListBoxEntry(index);
    }
}

int TUserList::InsertSortedRecord(const QString& userName)
{
    // The new record goes before the first greater name: "Bravo" between "Alpha" and "Delta" gets
    // index 1, and an equal name goes after the existing one. Indexes taken earlier for later
    // records are off by one afterwards.
    const auto place = std::ranges::find_if(
        fUsers, [&userName](const TUser& user) { return IsGreater(user.Name, userName); });
    const auto inserted = fUsers.insert(place, TUser{});
    return static_cast<int>(inserted - fUsers.begin());
}

bool TUserList::KeepsListBoxEntry(const TUser& user, const QString& userName) const
{
    // The row number alone is not trusted: the row must exist and still show this name. Without a
    // list box the answer is false, and the deleting and inserting that follow leave the rows
    // alone.
    return fListBox != nullptr && user.ListBoxIndex >= 0 && user.ListBoxIndex < fListBox->count() &&
           fListBox->itemText(user.ListBoxIndex) == userName;
}

void TUserList::InsertListBoxEntry(int userIndex)
{
    if (fListBox == nullptr) {
        return;
    }
    TUser& user = fUsers[static_cast<std::size_t>(userIndex)];
    const int count = fListBox->count();
    int position = 0;
    while (position < count && !IsGreater(fListBox->itemText(position), user.Name)) {
        ++position;
    }
    fListBox->insertItem(position, user.Name);
    // Rows at or below the new one move down: after an insertion at 1, rows 1 and 2 become 2 and
    // 3. The new pilot's own index is still negative here, so it is not shifted and is set
    // afterwards.
    for (TUser& other : fUsers) {
        if (other.ListBoxIndex >= position) {
            ++other.ListBoxIndex;
        }
    }
    user.ListBoxIndex = position;
}

void TUserList::DeleteListBoxEntry(TUser& user)
{
    const int position = user.ListBoxIndex;
    // Cleared before the early return, so the record loses its row even when there is nothing to
    // delete.
    user.ListBoxIndex = TUser::kNoListBoxEntry;
    if (fListBox == nullptr || position < 0 || position >= fListBox->count()) {
        return;
    }
    fListBox->deleteItem(position);
    // Closes the gap: when row 1 goes, the pilot in row 2 moves to row 1.
    for (TUser& other : fUsers) {
        if (other.ListBoxIndex > position) {
            --other.ListBoxIndex;
        }
    }
}

void TUserList::Disconnected(const QString& userName)
{
    TTraceScope trace("TUserList.Disconnected", [&] { return NameParameter(userName); });
    TUser* user = ConnectedUser(userName);
    if (user == nullptr) {
        return;
    }
    // Once Connected is false, lookups by name or ID no longer find this record. Flags such as
    // Finished and Landed are kept.
    user->Connected = false;
    user->Disconnected = true;
    user->JoinedGame = false;
    DeleteListBoxEntry(*user);
}

// --- pilot states ---

void TUserList::SetState(const char* methodName, const QString& userName, bool TUser::*state)
{
    TTraceScope trace(methodName, [&] { return NameParameter(userName); });
    // The member pointer chooses the flag, so one body serves the simple state events. They only
    // ever set a flag; Restarted, Disconnected or a new connection clears it.
    if (TUser* user = ConnectedUser(userName)) {
        user->*state = true;
    }
}

void TUserList::Joined(const QString& userName)
{
    SetState("TUserList.Joined", userName, &TUser::JoinedGame);
}

void TUserList::StartedFlight(const QString& userName)
{
    SetState("TUserList.StartedFlight", userName, &TUser::StartedFlight);
}

void TUserList::StartedTask(const QString& userName)
{
    SetState("TUserList.StartedTask", userName, &TUser::StartedTask);
}

void TUserList::Finished(const QString& userName)
{
    SetState("TUserList.Finished", userName, &TUser::Finished);
}

void TUserList::Landed(const QString& userName)
{
    SetState("TUserList.Landed", userName, &TUser::Landed);
}

void TUserList::Crashed(const QString& userName)
{
    SetState("TUserList.Crashed", userName, &TUser::Crashed);
}

void TUserList::Turned(const QString& userName)
{
    TTraceScope trace("TUserList.Turned", [&] { return NameParameter(userName); });
    if (TUser* user = ConnectedUser(userName)) {
        ++user->Turned;
    }
}

void TUserList::Restarted(const QString& userName)
{
    TTraceScope trace("TUserList.Restarted", [&] { return NameParameter(userName); });
    TUser* user = ConnectedUser(userName);
    if (user == nullptr) {
        return;
    }
    user->Landed = false;
    // After finishing, a restart takes back only the landing, so the result stands. Before that
    // the pilot begins again with no turnpoints, position or crash.
    if (!user->Finished) {
        user->StartedFlight = false;
        user->StartedTask = false;
        user->Crashed = false;
        user->Position = 0;
        user->Turned = 0;
    }
}

void TUserList::Voted(const QString& userName, const QString& voted)
{
    TTraceScope trace("TUserList.Voted", [&] { return NameParameter(userName) + u" voted="_s + voted; });
    if (TUser* user = ConnectedUser(userName)) {
        user->Voted = voted;
    }
}

void TUserList::TaskVoted(const QString& userName)
{
    SetState("TUserList.TaskVoted", userName, &TUser::TaskVoted);
}

// --- questions ---

bool TUserList::AreAllUsersLanded() const
{
    TTraceScope trace("TUserList.AreAllUsersLanded");
    // Disconnected pilots do not hold this up, and with nobody connected the answer is true.
    const bool landed =
        std::ranges::none_of(fUsers, [](const TUser& user) { return user.Connected && !user.Landed; });
    trace.setResult(landed);
    return landed;
}

// Gives true for the first warning and false for later ones: Warned goes from 0 to 1 and stays
// there until the record is filled anew.
bool TUserList::AddWarning(const QString& userName)
{
    TTraceScope trace("TUserList.AddWarning", [&] { return NameParameter(userName); });
    TUser* user = ConnectedUser(userName);
    // A pilot the list does not know counts as a first offence.
    const bool firstOffence = user == nullptr || user->Warned <= 0;
    if (user != nullptr && firstOffence) {
        ++user->Warned;
    }
    trace.setResult(firstOffence);
    return firstOffence;
}

bool TUserList::OutLanded(const QString& userName) const
{
    TTraceScope trace("TUserList.OutLanded", [&] { return NameParameter(userName); });
    const int index = GetUserIndexFromName(userName);
    if (index < 0) {
        return false;
    }
    const TUser& user = fUsers[static_cast<std::size_t>(index)];
    // Out-landed means down after starting the task but without finishing it; a landing before the
    // task start does not count.
    const bool outLanded = user.StartedTask && user.Landed && !user.Finished;
    trace.setResult(outLanded);
    return outLanded;
}

// --- kick and ban ---

void TUserList::SendKickCommand(const char16_t* command, const QString& userID)
{
    // Commands go out only for an ID that is connected now, so a pilot who has just left, or an
    // empty ID, produces none.
    if (GetUserIndexFromID(userID) >= 0) {
        Send(QString::fromUtf16(command) + userID);
    }
}

void TUserList::KickUser(const QString& userID)
{
    TTraceScope trace("TUserList.KickUser", [&] { return u"userID="_s + userID; });
    SendKickCommand(u".kick ", userID);
}

void TUserList::BanUser(const QString& userID)
{
    TTraceScope trace("TUserList.BanUser", [&] { return u"userID="_s + userID; });
    SendKickCommand(u".ban ", userID);
}

void TUserList::KickSelectUser()
{
    TTraceScope trace("TUserList.KickSelectUser");
    const QString userID = GetSelectedID();
    if (!userID.isEmpty()) {
        KickUser(userID);
    }
}

void TUserList::BanSelectUser()
{
    TTraceScope trace("TUserList.BanSelectUser");
    const QString userID = GetSelectedID();
    if (!userID.isEmpty()) {
        BanUser(userID);
    }
}

void TUserList::KickAllUsers()
{
    TTraceScope trace("TUserList.KickAllUsers");
    // Send runs a callback inside this loop, so that callback must not insert or clear records.
    for (const TUser& user : fUsers) {
        if (user.Connected) {
            Send(u".kick "_s + user.ID);
        }
    }
}

void TUserList::KickAllGUIUsers()
{
    TTraceScope trace("TUserList.KickAllGUIUsers");
    for (const TUser& user : fUsers) {
        // Picks pilots who are connected but have not joined the game, and leaves those who have
        // joined alone.
        if (user.Connected && !user.JoinedGame) {
            Send(u".kick "_s + user.ID);
        }
    }
}

QString TUserList::GetSelectedID() const
{
    TTraceScope trace("TUserList.GetSelectedID");
    const int selected = fListBox != nullptr ? fListBox->firstSelected() : -1;
    if (selected < 0) {
        return {};
    }
    // Matching the row number instead of the text tells two pilots of the same name apart. Records
    // without a row hold a negative index and cannot match.
    const auto found =
        std::ranges::find_if(fUsers, [selected](const TUser& user) { return user.ListBoxIndex == selected; });
    return found == fUsers.end() ? QString() : found->ID;
}

// --- vote kick ---

void TUserList::Send(const QString& text) const
{
    if (fOnSendTextToServer) {
        fOnSendTextToServer(text);
    }
}

void TUserList::Note(const QString& text) const
{
    if (fOnSendStatusTextToServer) {
        fOnSendStatusTextToServer(text);
    }
}

void TUserList::VoteKick(const QString& serverText)
{
    TTraceScope trace("TUserList.VoteKick", [&] { return u"serverText="_s + serverText; });
    // "startvotekick" contains "votekick", so the longer word decides first; otherwise a start
    // would be taken for a vote.
    const bool start = ContainsText(serverText, u"startvotekick"_s);
    if (!start && !ContainsText(serverText, u"votekick"_s)) {
        return;
    }
    const QString starter = TextBeforeColon(serverText);
    // Only a start names a target; for a yes or no it stays empty.
    const QString target = start ? TextAfter(serverText, u"startvotekick"_s) : QString();
    const int starterIndex = GetUserIndexFromName(starter);
    if (starterIndex < 0) {
        Note(u"[VoteKick] "_s + starter + u"'s ID not found!"_s);
        return;
    }
    // Applies to starting and voting alike: a pilot who is connected but has not joined can do
    // neither.
    if (!fUsers[static_cast<std::size_t>(starterIndex)].JoinedGame) {
        Send(u"[VoteKick] You have to join the game before you can start a VoteKick! Vote aborted!"_s);
        Note(u"[VoteKick] "_s + starter + u" wanted to start VoteKick against "_s + target +
             u" without joining the game!"_s);
        return;
    }
    if (start) {
        StartVote(starter, target);
    } else {
        CastVote(starterIndex, serverText);
    }
}

void TUserList::StartVote(const QString& starter, const QString& target)
{
    const int targetIndex = GetUserIndexFromName(target);
    const int joined = CountJoined();
    // Checked first, so a second start leaves the target and the votes of the running vote
    // untouched.
    if (VoteRunning()) {
        Send(u"[VoteKick] There is already another vote active! Try your VoteKick later again!"_s);
        Note(u"[VoteKick] "_s + starter + u" wanted to start a new VoteKick against "_s + target +
             u" bt there is still another vote active!"_s);
    } else if (targetIndex < 0) {
        Send(u"[VoteKick] Username unknown! Vote aborted!"_s);
        Note(u"[VoteKick] "_s + starter + u" wanted to start VoteKick with unknown username ("_s + target +
             u")!"_s);
    } else if (joined < kFewestVoteKickPilots) {
        Send(
            u"[VoteKick] Votekicks are only allowed with more than 3 people joined the game! Vote aborted!"_s);
        Note(u"[VoteKick] "_s + starter + u" + wanted to start VoteKick against ("_s + target +
             u") but there are only "_s + QString::number(joined) + u" users in the game!"_s);
    } else {
        fUsers[static_cast<std::size_t>(targetIndex)].KickTarget = true;
        // The starter counts as a yes from the beginning. No tally is made here; it is counted
        // when the next vote comes in.
        Voted(starter, kYes);
        // Fixes the voters for this vote as the pilots in the game now, the target included if it
        // has joined. Later arrivals get no vote because Connected looks at VoteRunning.
        for (TUser& user : fUsers) {
            user.AllowToVote = user.JoinedGame;
        }
        Send(u"[VoteKick] Please vote with \"votekick yes/no\"."_s);
        Send(u"[VoteKick] As soon as more than 50% voted with yes user \""_s + NameForText(target) +
             u"\" will be kicked!"_s);
        Send(u"[VoteKick] Only current active people who already joined are allowed to vote!."_s);
        Send(u"[VoteKick] The vote will be active for the next 60 seconds."_s);
        Note(u"[VoteKick] "_s + starter + u" started VoteKick against "_s + target + u"!"_s);
        tmrVoteKick.Start();
    }
}

void TUserList::CastVote(int starterIndex, const QString& serverText)
{
    const TUser& voter = fUsers[static_cast<std::size_t>(starterIndex)];
    // Pilots without a vote are ignored silently, with no message to the server.
    if (!voter.AllowToVote) {
        return;
    }
    const QString starter = TextBeforeColon(serverText);
    // Upper-casing accepts "Yes" as well as "yes". A later answer replaces the earlier one, while
    // other words change nothing but still lead to a tally.
    const QString answer = TextAfter(serverText, u"votekick"_s).toUpper();
    if (answer == kYes) {
        Note(u"[VoteKick] "_s + starter + u" voted with yes!"_s);
        Voted(starter, kYes);
    } else if (answer == kNo) {
        Note(u"[VoteKick] "_s + starter + u" voted with no!"_s);
        Voted(starter, kNo);
    }
    CheckVotes(true);
}

void TUserList::CheckVotes(bool displayStats)
{
    TTraceScope trace("TUserList.CheckVotes", [&] { return u"displayStats="_s + TraceValue(displayStats); });
    if (!VoteRunning()) {
        return;
    }
    // The share is measured against the pilots allowed to vote, not those who have voted, so
    // silence works like a no.
    const int allowed = static_cast<int>(std::ranges::count_if(fUsers, &TUser::AllowToVote));
    const int yes = static_cast<int>(std::ranges::count_if(
        fUsers, [](const TUser& user) { return user.AllowToVote && user.Voted == kYes; }));
    const auto target = std::ranges::find_if(fUsers, &TUser::KickTarget);
    // The mark is lost when the list is cleared or when Connected fills the target's record anew.
    // A mere disconnect keeps it, so such a vote goes on.
    if (target == fUsers.end()) {
        tmrVoteKick.Stop();
        const QString gone = u"[VoteKick] User is gone! Vote aborted!"_s;
        Send(gone);
        Note(gone);
        ClearVotes();
        return;
    }
    if (displayStats) {
        Note(u"[VoteKick] Allowed Users: "_s + QString::number(allowed) + u" Voted with yes: "_s +
             QString::number(yes));
    }
    // Integer division makes this a strict majority: 5 voters need 3 yes votes, and 6 need 4, as 3
    // would be just half.
    if (yes >= allowed / 2 + 1) {
        // Name and ID are copied before the callbacks run, because a change to the list would
        // invalidate the iterator.
        const QString name = target->Name;
        const QString userID = target->ID;
        const QString verdict =
            u"[VoteKick] More than 50% of the users want to kick \""_s + NameForText(name) + u"\"!"_s;
        Send(verdict);
        Note(verdict);
        Note(u"[VoteKick] "_s + name + u"\" will be kicked!"_s);
        KickUser(userID);
        // Stopping the timer keeps the time-up message from following a decided vote.
        tmrVoteKick.Stop();
        ClearVotes();
    }
}

void TUserList::ClearVotes()
{
    TTraceScope trace("TUserList.ClearVotes");
    for (TUser& user : fUsers) {
        user.Voted.clear();
        user.KickTarget = false;
        // StartVote sets this anew from JoinedGame when the next vote opens.
        user.AllowToVote = false;
    }
}

void TUserList::tmrVoteKickTimer()
{
    TTraceScope trace("TUserList.tmrVoteKickTimer");
    // Stopping at the first tick sends the time-up message only once. CheckVotes stops the timer
    // itself when it ends a vote, so this is reached only by a vote still undecided.
    tmrVoteKick.Stop();
    ClearVotes();
    Send(u"[StartKickVote] Time is up! Vote aborted!"_s);
}
