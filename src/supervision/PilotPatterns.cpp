#include "supervision/PilotPatterns.h"

#include "supervision/EventKinds.h"

#include <array>

namespace {

namespace AT = AutomaticTextEvent;
namespace SL = ServerlistEvent;
using enum TPilotChange;

// The order matters: " restarted task." before " restarted." and " started task.", " landed." before
// " entered the game.".
constexpr std::array<TPilotPattern, 27> kPatterns = {{
    {u" crashed.", Crashed, SL::Crashed, AT::UserCrashed, {}},
    {u" completed task.", Finished, SL::CompletedTask, AT::UserCompletedTask, {}},
    {u" turned ", Turned, SL::TurnedTurnpoint, AT::UserTurnedTurnpoint, u"Join time limit turned off."},
    {u" entered cloud.", None, SL::EnteredCloud, AT::UserEnteredCloud, {}},
    {u" tested flutter.", None, SL::TestedFlutter, AT::UserTestedFlutter, {}},
    {u" released", StartedFlight, SL::Released, AT::UserReleased, {}},
    {u" entered penalty zone.", None, SL::EnteredPenaltyZone, AT::UserEnteredPenaltyZone, {}},
    {u" left penalty zone.", None, SL::LeftPenaltyZone, AT::UserLeftPenaltyZone, {}},
    {u" found an outstanding lift.", None, SL::FoundOutstandingLift, AT::UserFoundOutstandingLift, {}},
    {u" broke the tow rope.", StartedFlight, SL::BrokeTowRope, AT::UserBrokeTowRope, {}},
    {u" has trouble following the towplane.", StartedFlight, SL::TroubleFollowingTowplane,
     AT::UserTroubleWithTowplane, {}},
    {u" repaired his plane on the fly.", None, SL::RepairedPlane, AT::UserRepairedPlane, {}},
    {u" landed.", Landed, SL::Landed, AT::UserLanded, {}},
    {u" entered the game.", Joined, SL::EnteredGame, AT::UserJoinedGame, {}},
    {u" restarted task.", StartedTask, SL::RestartedTask, -1, {}},
    {u" restarted.", Restarted, SL::Restarted, -1, {}},
    {u") connected.", Connected, SL::Connected, AT::UserConnects, {}},
    {u" disconnected.", Disconnected, SL::Disconnected, -1, {}},
    {u" started task.", StartedTask, SL::StartedTask, AT::UserStartedTask, {}},
    {u" left cloud.", None, SL::LeftCloud, AT::UserLeftCloud, {}},
    {u" got penalty for wrong turnpoint window entrance", None, SL::PenaltyWrongWindowEntrance,
     AT::UserPenaltyWrongWindowEntrance, {}},
    {u" got penalty for touching turnpoint window", None, SL::PenaltyTouchingWindow, AT::UserPenaltyTouchingWindow, {}},
    {u" has eaten ", None, SL::HasEaten, AT::UserEatingTailKnuckle, {}},
    {u" likes G-forces", None, SL::LikesGForces, AT::UserLikesGForces, {}},
    {u" ripped his wing off", None, SL::RippedWing, AT::UserRippedWing, {}},
    {u" collided with ", None, SL::CollidedWith, AT::UserCollided, {}},
    {u" has trouble with winch launching.", None, SL::TroubleWithWinch, AT::UserTroubleWithWinch, {}},
}};

} // namespace

std::span<const TPilotPattern> PilotPatterns() { return kPatterns; }
