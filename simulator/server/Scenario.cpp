/*
 * Reads a scenario text into a list of timed events. parse() goes through the lines, skips blanks
 * and comments, and lets parseLine() build an event or reject the line; kindOf() and nextName()
 * serve it for the event word and the pilot. The events stay in the order of the file, not of
 * their times, so whoever plays them has to sort them. One NumberReader is shared by all lines and
 * collects the problems with their seconds.
 */
#include "simulator/server/Scenario.h"

#include "simulator/server/IniFile.h"
#include "simulator/server/NumberReader.h"

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace simulator {

namespace {

using Kind = ScenarioEvent::Kind;

// Expects the word in lower case, which parseLine() sees to. The array size must match the
// entries: a size too large would leave null names at the end, and comparing a string with null is
// undefined.
std::optional<Kind> kindOf(const std::string& word)
{
    static const std::array<std::pair<const char*, Kind>, 30> kinds{{
        {"connect", Kind::Connect},
        {"join", Kind::Join},
        {"release", Kind::Release},
        {"starttask", Kind::StartTask},
        {"restarttask", Kind::RestartTask},
        {"restart", Kind::Restart},
        {"turn", Kind::Turn},
        {"finish", Kind::Finish},
        {"land", Kind::Land},
        {"crash", Kind::Crash},
        {"chat", Kind::Chat},
        {"disconnect", Kind::Disconnect},
        {"entercloud", Kind::EnterCloud},
        {"leavecloud", Kind::LeaveCloud},
        {"flutter", Kind::Flutter},
        {"enterpenalty", Kind::EnterPenalty},
        {"leavepenalty", Kind::LeavePenalty},
        {"lift", Kind::Lift},
        {"breakrope", Kind::BreakRope},
        {"towtrouble", Kind::TowTrouble},
        {"winchtrouble", Kind::WinchTrouble},
        {"repair", Kind::Repair},
        {"wrongwindow", Kind::WrongWindow},
        {"touchwindow", Kind::TouchWindow},
        {"eattail", Kind::EatTail},
        {"gforces", Kind::GForces},
        {"ripwing", Kind::RipWing},
        {"collide", Kind::Collide},
        {"aerotow", Kind::Aerotow},
        {"endrace", Kind::EndRace},
    }};
    for (const auto& [name, kind] : kinds) {
        if (word == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// The next word of the line, or the text between double quotes when it begins with one; nothing when
// the line has no more words or a quote is not closed.
std::optional<std::string> nextName(std::istringstream& words)
{
    words >> std::ws;
    if (words.peek() != '"') {
        std::string word;
        return words >> word ? std::optional(word) : std::nullopt;
    }
    words.get();
    std::string name;
    // The character is kept as an int so that the end of the text can be told from a real
    // character.
    for (int c = words.get(); c != '"'; c = words.get()) {
        if (c == std::char_traits<char>::eof()) {
            return std::nullopt;
        }
        name += static_cast<char>(c);
    }
    return name.empty() ? std::nullopt : std::optional(name);
}

// For example, flight 90 turn "Tom Smith" North Hill gives the anchor Flight, 90 seconds, the kind
// Turn, the pilot Tom Smith and the argument North Hill. The event word may be in any case, while
// the anchor must be in lower case.
std::optional<ScenarioEvent> parseLine(const std::string& line, NumberReader& numbers)
{
    std::istringstream words(line);
    std::string anchor;
    std::string seconds;
    std::string kind;
    if (!(words >> anchor >> seconds >> kind)) {
        return std::nullopt;
    }
    const std::optional<Kind> found = kindOf(lowerAscii(kind));
    // Some thirty years of game time: later events never come anyway.
    constexpr double kMaxSeconds = 1e9;
    // The fallback of -1 lies outside the range on purpose: "abc" comes back as -1 and drops the
    // line, while "-5" is raised to 0 and the event stays. Both are reported.
    const double at = numbers.real("seconds", seconds, -1, 0, kMaxSeconds);
    if (!found || at < 0 || (anchor != "load" && anchor != "flight")) {
        return std::nullopt;
    }
    ScenarioEvent event;
    event.anchor = anchor == "load" ? ScenarioEvent::Anchor::Load : ScenarioEvent::Anchor::Flight;
    event.seconds = at;
    event.kind = *found;
    if (!event.isServerEvent()) {
        const std::optional<std::string> pilot = nextName(words);
        if (!pilot) {
            return std::nullopt;
        }
        event.pilot = *pilot;
    }
    std::getline(words, event.argument);
    event.argument = trimmed(event.argument);
    // A connecting pilot needs an ID; for the other events an empty argument is accepted.
    if (event.kind == Kind::Connect && event.argument.empty()) {
        return std::nullopt;
    }
    return event;
}

} // namespace

Scenario Scenario::load(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened adds nothing here, so the result is a scenario without events.
    content << stream.rdbuf();
    return parse(content.str());
}

Scenario Scenario::parse(const std::string& content)
{
    Scenario scenario;
    NumberReader numbers("scenario");
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string item = trimmed(line);
        if (item.empty() || item.front() == '#') {
            continue;
        }
        if (std::optional<ScenarioEvent> event = parseLine(item, numbers)) {
            scenario.fEvents.push_back(std::move(*event));
        }
    }
    // Copied only after the last line, since the reader gathers problems while the lines are
    // parsed. A line skipped for another reason, such as an unknown event word, leaves no problem
    // here.
    scenario.fProblems = numbers.problems();
    return scenario;
}

} // namespace simulator
