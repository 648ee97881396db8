/*
 * Declares the bookkeeping for a server's pilots: reports that name a pilot update records in one
 * user array, while kick and ban requests work by user ID. Outgoing text leaves through callbacks
 * the owner installs, so they have to be in place before the reports that lead to sending. The
 * array, the list box and the vote timer are the shared state behind the methods. A vote kick has
 * no flag of its own here; it is on for as long as the timer is enabled.
 */
#pragma once

#include "supervision/ClockTimer.h"
#include "supervision/User.h"

#include <QString>

#include <functional>

class TListBoxView;

namespace platform {
class Clock;
}

using TSendTextToServer = std::function<void(const QString& serverText)>;
using TFirstUserConnected = std::function<void()>;
using TSendStatusTextToServer = std::function<void(const QString& textLine)>;

// The pilots a server has reported since its current task was loaded, the visible list of the connected
// ones sorted by name, kick and ban, bad-word warnings and the chat-driven vote kick. It reaches the
// server only through its owner's callbacks.
class TUserList
{
public:
    // 60000 ms is one minute.
    static constexpr std::uint32_t kVoteKickIntervalMs = 60000;
    // More joined pilots than this are needed before a vote kick may start.
    static constexpr int kFewestVoteKickPilots = 4;

    // The list box comes as a raw pointer and the clock as a reference, so storing them does not
    // extend the life of either.
    TUserList(const platform::Clock& clock, TListBoxView* listBox);
    ~TUserList();
    // Copying is barred because a copy would hold the same list box pointer, leaving two lists to
    // change one control.
    TUserList(const TUserList&) = delete;
    TUserList& operator=(const TUserList&) = delete;

    int Count() const;
    int CountJoined() const;
    // Hands out the live array, not a copy: do not keep a reference to an element across a call
    // that adds or removes pilots.
    const TUserArray& Users() const { return fUsers; }
    // The timer is handed out writable, so stopping or starting it from outside also changes what
    // VoteRunning reports.
    TClockTimer& VoteKickTimer() { return tmrVoteKick; }

    void SetOnSendTextToServer(TSendTextToServer callback) { fOnSendTextToServer = std::move(callback); }
    void SetOnFirstUserConnected(TFirstUserConnected callback)
    {
        fOnFirstUserConnected = std::move(callback);
    }
    void SetOnSendStatusTextToServer(TSendStatusTextToServer callback)
    {
        fOnSendStatusTextToServer = std::move(callback);
    }

    void NewTask();
    void ServerStopped();

    void Connected(const QString& userName, const QString& userID);
    void Disconnected(const QString& userName);
    void Joined(const QString& userName);
    void StartedFlight(const QString& userName);
    void StartedTask(const QString& userName);
    void Finished(const QString& userName);
    void Landed(const QString& userName);
    void Crashed(const QString& userName);
    void Turned(const QString& userName);
    void Restarted(const QString& userName);
    void Voted(const QString& userName, const QString& voted);
    void TaskVoted(const QString& userName);

    void VoteKick(const QString& serverText);
    void CheckVotes(bool displayStats);

    void KickUser(const QString& userID);
    void BanUser(const QString& userID);
    void KickSelectUser();
    void BanSelectUser();
    void KickAllUsers();
    void KickAllGUIUsers();
    QString GetSelectedID() const;

    bool AreAllUsersLanded() const;
    bool AddWarning(const QString& userName);
    bool OutLanded(const QString& userName) const;
    // Static, so it works from the text passed in and has no access to fUsers.
    static QString GetUserIDFromServerText(const QString& serverText);
    QString GetUsername(const QString& ID) const;
    QString GetID(const QString& Username) const;
    bool WereUsersConnectedOnServer() const;
    // A position goes stale as soon as records are inserted or removed; look it up again instead
    // of storing it.
    int GetUserIndexFromID(const QString& userID) const;
    int GetUserIndexFromName(const QString& userName) const;

    void SetDefaultValues(int userIndex);
    void ClearUserlist();
    static void AssignUser(TUser& destination, const TUser& source);
    void ClearVotes();

private:
    // The connected record of that name, or nothing; also nothing for an empty name.
    TUser* ConnectedUser(const QString& userName);
    // The flag to change is passed as a pointer to a bool member of TUser, so one routine can
    // serve several kinds of report.
    void SetState(const char* methodName, const QString& userName, bool TUser::*state);
    int InsertSortedRecord(const QString& userName);
    bool KeepsListBoxEntry(const TUser& user, const QString& userName) const;
    void InsertListBoxEntry(int userIndex);
    void DeleteListBoxEntry(TUser& user);
    void StartVote(const QString& starter, const QString& target);
    void CastVote(int starterIndex, const QString& serverText);
    void SendKickCommand(const char16_t* command, const QString& userID);
    void tmrVoteKickTimer();
    void Send(const QString& text) const;
    void Note(const QString& text) const;
    bool VoteRunning() const { return tmrVoteKick.Enabled(); }

    TUserArray fUsers;
    TListBoxView* fListBox;
    // Declared after fUsers and fListBox, so it is initialised after them and destroyed before
    // them; keep this order.
    TClockTimer tmrVoteKick;
    // Calling an empty std::function throws std::bad_function_call, so each of these callbacks
    // must be set or tested before it is called.
    TSendTextToServer fOnSendTextToServer;
    TFirstUserConnected fOnFirstUserConnected;
    TSendStatusTextToServer fOnSendStatusTextToServer;
};
