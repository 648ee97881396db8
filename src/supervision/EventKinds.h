#pragma once

#include <array>

// Automatic-text events. 0 to 30 are the positions in the list of automatic texts of the settings; the
// others are internal events whose text comes from elsewhere.
namespace AutomaticTextEvent {
constexpr int UserConnects = 0;
constexpr int JoinTimeIsOver = 1;
constexpr int TaskStarts = 2;
constexpr int UserCrashed = 3;
constexpr int UserCompletedTask = 4;
constexpr int UserAskForTaskInfo = 5;
constexpr int UserTurnedTurnpoint = 6;
constexpr int UserEnteredCloud = 7;
constexpr int UserTestedFlutter = 8;
constexpr int UserReleased = 9;
constexpr int UserEnteredPenaltyZone = 10;
constexpr int UserLeftPenaltyZone = 11;
constexpr int UserFoundOutstandingLift = 12;
constexpr int UserBrokeTowRope = 13;
constexpr int UserTroubleWithTowplane = 14;
constexpr int UserRepairedPlane = 15;
constexpr int UserAskForServerInfo = 16;
constexpr int UserLanded = 17;
constexpr int UserLandedWithoutFinishing = 18;
constexpr int UserJoinedGame = 19;
constexpr int TaskIsCondorClubTask = 20;
constexpr int UserAskForRules = 21;
constexpr int UserStartedTask = 22;
constexpr int UserLeftCloud = 23;
constexpr int UserPenaltyWrongWindowEntrance = 24;
constexpr int UserPenaltyTouchingWindow = 25;
constexpr int UserEatingTailKnuckle = 26;
constexpr int UserLikesGForces = 27;
constexpr int UserRippedWing = 28;
constexpr int UserCollided = 29;
constexpr int UserTroubleWithWinch = 30;
constexpr int Count = 31;

constexpr int PeriodicalText = 99;
constexpr int RulesBlocked = 993;
constexpr int CloseWarningAfterAllLanded = 994;
constexpr int BadWordWarning = 995;
constexpr int ForcedCloseWarning = 996;
constexpr int ServerInfoBlocked = 997;
constexpr int TaskInfoBlocked = 998;

// The order in which the events collected over one reading of the output are raised.
constexpr std::array<int, 24> AggregatedOrder = {3, 4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                 0, 17, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30};
} // namespace AutomaticTextEvent

// The event numbers reported with a pilot's name to the server lists.
namespace ServerlistEvent {
constexpr int Crashed = 0;
constexpr int CompletedTask = 1;
constexpr int TurnedTurnpoint = 2;
constexpr int EnteredCloud = 3;
constexpr int TestedFlutter = 4;
constexpr int Released = 5;
constexpr int EnteredPenaltyZone = 6;
constexpr int LeftPenaltyZone = 7;
constexpr int FoundOutstandingLift = 8;
constexpr int BrokeTowRope = 9;
constexpr int TroubleFollowingTowplane = 10;
constexpr int RepairedPlane = 11;
constexpr int LandedWithoutFinishing = 12;
constexpr int EnteredGame = 13;
constexpr int Connected = 14;
constexpr int Disconnected = 15;
constexpr int RestartedTask = 16;
constexpr int Restarted = 17;
constexpr int StartedTask = 18;
constexpr int Landed = 19;
constexpr int LeftCloud = 20;
constexpr int PenaltyWrongWindowEntrance = 21;
constexpr int PenaltyTouchingWindow = 22;
constexpr int HasEaten = 23;
constexpr int LikesGForces = 24;
constexpr int RippedWing = 25;
constexpr int CollidedWith = 26;
constexpr int TroubleWithWinch = 27;
} // namespace ServerlistEvent
