/*
 * Finds which known server phrase a line contains, using a table whose order is also its priority.
 * At compile time the table is turned into two lookup arrays of bit sets, where bit n stands for
 * pattern n. FindPilotPattern scans the line once, compares only the candidates those arrays name,
 * and records the hits in another bit set. The lowest hit that is not ruled out by its Unless
 * phrase wins.
 */
#include "supervision/PilotPatterns.h"

#include "supervision/CaseInsensitiveText.h"
#include "supervision/EventKinds.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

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
    {u" has trouble following the towplane.",
     StartedFlight,
     SL::TroubleFollowingTowplane,
     AT::UserTroubleWithTowplane,
     {}},
    {u" repaired his plane on the fly.", None, SL::RepairedPlane, AT::UserRepairedPlane, {}},
    {u" landed.", Landed, SL::Landed, AT::UserLanded, {}},
    {u" entered the game.", Joined, SL::EnteredGame, AT::UserJoinedGame, {}},
    {u" restarted task.", StartedTask, SL::RestartedTask, -1, {}},
    {u" restarted.", Restarted, SL::Restarted, -1, {}},
    {u") connected.", Connected, SL::Connected, AT::UserConnects, {}},
    {u" disconnected.", Disconnected, SL::Disconnected, -1, {}},
    {u" started task.", StartedTask, SL::StartedTask, AT::UserStartedTask, {}},
    {u" left cloud.", None, SL::LeftCloud, AT::UserLeftCloud, {}},
    {u" got penalty for wrong turnpoint window entrance",
     None,
     SL::PenaltyWrongWindowEntrance,
     AT::UserPenaltyWrongWindowEntrance,
     {}},
    {u" got penalty for touching turnpoint window",
     None,
     SL::PenaltyTouchingWindow,
     AT::UserPenaltyTouchingWindow,
     {}},
    {u" has eaten ", None, SL::HasEaten, AT::UserEatingTailKnuckle, {}},
    {u" likes G-forces", None, SL::LikesGForces, AT::UserLikesGForces, {}},
    {u" ripped his wing off", None, SL::RippedWing, AT::UserRippedWing, {}},
    {u" collided with ", None, SL::CollidedWith, AT::UserCollided, {}},
    {u" has trouble with winch launching.", None, SL::TroubleWithWinch, AT::UserTroubleWithWinch, {}},
}};

using TPatternSet = std::uint32_t;
// Each pattern needs its own bit in TPatternSet; a 33rd entry calls for a wider type.
static_assert(kPatterns.size() <= 32);

// The patterns that may begin at a character, by that character and the next one: a line is looked
// at once, and at each place only the few patterns that can stand there are compared.
struct TPatternStarts
{
    // Indexed by the pattern's second character, which therefore has to be below 128.
    std::array<TPatternSet, 128> AfterBlank{};
    std::array<TPatternSet, 128> AfterBracket{};
};

// Pattern texts must begin with a blank or a closing bracket, the two characters Candidates looks
// for. Entries sharing a second character share a slot: " crashed.", " completed task." and "
// collided with " set bits 0, 1 and 25 at 'c'. The text ") connected." sets bit 16 in the bracket
// table, at the blank.
constexpr TPatternStarts MakePatternStarts()
{
    TPatternStarts starts;
    for (std::size_t index = 0; index < kPatterns.size(); ++index) {
        const QStringView text = kPatterns[index].Text;
        auto& table = text[0] == u' ' ? starts.AfterBlank : starts.AfterBracket;
        table[text[1].unicode()] |= TPatternSet{1} << index;
    }
    return starts;
}

constexpr TPatternStarts kPatternStarts = MakePatternStarts();

// Reads the character after the given place, so at + 1 must lie inside the line. Text outside
// ASCII, as in pilot names, gives no candidates and never indexes past the arrays.
TPatternSet Candidates(QStringView line, qsizetype at)
{
    const char16_t next = line[at + 1].unicode();
    if (next >= kPatternStarts.AfterBlank.size()) {
        return 0;
    }
    switch (line[at].unicode()) {
    case u' ':
        return kPatternStarts.AfterBlank[next];
    case u')':
        return kPatternStarts.AfterBracket[next];
    default:
        return 0;
    }
}

// The length is compared first so that the comparison cannot run past the end of the line. Letter
// case has to match exactly.
bool StandsAt(QStringView line, qsizetype at, QStringView text)
{
    return line.size() - at >= text.size() && std::equal(text.begin(), text.end(), line.begin() + at);
}

} // namespace

// A view of the static table, valid for the whole run, in priority order.
std::span<const TPilotPattern> PilotPatterns()
{
    return kPatterns;
}

TPilotMatch FindPilotPattern(QStringView line)
{
    // The table order decides, not the place in the line: note where each pattern first occurs, then
    // take the first in table order.
    std::array<qsizetype, kPatterns.size()> firstAt{};
    TPatternSet found = 0;
    for (qsizetype at = 0; at + 1 < line.size(); ++at) {
        // Masking out the patterns already found keeps the first place of each. The step open &=
        // open - 1 clears the lowest set bit, so every candidate is tried once.
        for (TPatternSet open = Candidates(line, at) & ~found; open != 0; open &= open - 1) {
            const auto index = static_cast<std::size_t>(std::countr_zero(open));
            if (StandsAt(line, at, kPatterns[index].Text)) {
                firstAt[index] = at;
                found |= TPatternSet{1} << index;
            }
        }
    }
    // Goes through the hits from the lowest bit, which is table order. In "Bob entered the game.
    // landed." bits 13 and 12 are set, and " landed." wins with bit 12 although it stands later.
    for (; found != 0; found &= found - 1) {
        const auto index = static_cast<std::size_t>(std::countr_zero(found));
        const TPilotPattern& pattern = kPatterns[index];
        // A ruled-out pattern does not end the search. "Join time limit turned off." contains "
        // turned " but is excluded by that entry's Unless phrase, so the next hit is tried, and
        // without one the result is an empty match.
        if (pattern.Unless.isEmpty() || !ContainsPhrase(line, pattern.Unless)) {
            // The pointer refers to the static table and stays valid; firstAt has a meaning only
            // for patterns whose bit was set.
            return {&pattern, firstAt[index]};
        }
    }
    return {};
}
