#pragma once

#include "core/DateTime.h"

#include <QString>

#include <vector>

// One pilot the server has reported since the current task was loaded.
struct TUser
{
    static constexpr int kNoListBoxEntry = -99;

    QString Name;
    QString ID;
    bool Connected = false;
    bool Disconnected = false;
    bool JoinedGame = false;
    bool StartedFlight = false;
    bool StartedTask = false;
    bool Finished = false;
    bool Landed = false;
    bool Crashed = false;
    TDateTime StartTime = TDateTime::never();
    int Position = 0;
    int Turned = 0;
    bool AllowToVote = true;
    QString Voted;
    int Warned = 0;
    bool KickTarget = false;
    int ListBoxIndex = kNoListBoxEntry;
    bool TaskVoted = false;
    // Name upper-cased once when the record is filled: lookups by name run for every pilot line.
    QString NameKey;
};

using TUserArray = std::vector<TUser>;
