#pragma once

#include "core/ItemRecords.h"

// How the idle servers are used for the task a server starts.
enum class OtherServersMode : std::int32_t {
    NotSet = -1,
    DontUse = 0,    // "Don't use other servers for this task"
    StartAll = 1,   // "Start all unused servers at once"
    AsBackup = 2,   // "Use unused servers as backup"
};

// The settings handed to a server together with a request to start it on a task.
struct TCompetitionVariables
{
    bool UseIt = false;
    TBoolItem RunTaskOnlyOnce;
    TIntegerItem UseOtherServers;        // an OtherServersMode value
    TIntegerItem RunOtherServerWithUser; // pilot count for the backup mode
    TSecretItem OverridePassword;

    bool operator==(const TCompetitionVariables&) const = default;

    // What a start request means by these variables.
    bool limitsTaskToOneRun() const { return RunTaskOnlyOnce.UseIt && RunTaskOnlyOnce.Value; }
    bool overridesPassword() const { return OverridePassword.UseIt; }
};

// Before every start that is given no explicit variables: nothing set, the numbers -1.
void InitCompetitionVariables(TCompetitionVariables& variables);
// After a start request has been handed over: every flag false, every number 0, the text empty.
void ClearCompetitionVariables(TCompetitionVariables& variables);
void AssignCompetitionVariables(TCompetitionVariables& target, const TCompetitionVariables& source);
