#include "simulator/server/Scenario.h"

#include "simulator/server/IniFile.h"

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace simulator {

namespace {

using Kind = ScenarioEvent::Kind;

std::optional<Kind> kindOf(const std::string& word)
{
    static const std::array<std::pair<const char*, Kind>, 10> kinds{{
        {"connect", Kind::Connect},
        {"join", Kind::Join},
        {"release", Kind::Release},
        {"starttask", Kind::StartTask},
        {"turn", Kind::Turn},
        {"finish", Kind::Finish},
        {"land", Kind::Land},
        {"crash", Kind::Crash},
        {"chat", Kind::Chat},
        {"disconnect", Kind::Disconnect},
    }};
    for (const auto& [name, kind] : kinds) {
        if (word == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<ScenarioEvent> parseLine(const std::string& line)
{
    std::istringstream words(line);
    std::string anchor;
    std::string seconds;
    std::string kind;
    ScenarioEvent event;
    if (!(words >> anchor >> seconds >> kind >> event.pilot)) {
        return std::nullopt;
    }
    const std::optional<Kind> found = kindOf(lowerAscii(kind));
    const double at = parseReal(seconds).value_or(-1);
    if (!found || !(at >= 0) || (anchor != "load" && anchor != "flight")) {
        return std::nullopt;
    }
    event.anchor = anchor == "load" ? ScenarioEvent::Anchor::Load : ScenarioEvent::Anchor::Flight;
    event.seconds = at;
    event.kind = *found;
    std::getline(words, event.argument);
    event.argument = trimmed(event.argument);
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
    content << stream.rdbuf();
    return parse(content.str());
}

Scenario Scenario::parse(const std::string& content)
{
    Scenario scenario;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string item = trimmed(line);
        if (item.empty() || item.front() == '#') {
            continue;
        }
        if (std::optional<ScenarioEvent> event = parseLine(item)) {
            scenario.fEvents.push_back(std::move(*event));
        }
    }
    return scenario;
}

} // namespace simulator
