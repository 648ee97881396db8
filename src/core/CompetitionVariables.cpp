/*
 * Resets and copies competition variables as whole records; the two resets differ in the numbers
 * they leave.
 */
#include "CompetitionVariables.h"

void InitCompetitionVariables(TCompetitionVariables& variables)
{
    // Clears leftovers of an earlier start before the numbers are set.
    variables = TCompetitionVariables{};
    variables.UseOtherServers.Value = static_cast<std::int32_t>(OtherServersMode::NotSet);
    variables.RunOtherServerWithUser.Value = -1;
}

void ClearCompetitionVariables(TCompetitionVariables& variables) { variables = TCompetitionVariables{}; }

void AssignCompetitionVariables(TCompetitionVariables& target, const TCompetitionVariables& source)
{
    target = source;
}
