// pendrel-spy: what the supervisor sees of a server program's windows.
//
//   pendrel-spy <executable>                          list processes, windows, controls
//   pendrel-spy <executable> --type <handle> <text>   set a control's text and press Enter in it
//   pendrel-spy <executable> --click <handle> <x> <y> click at a point of a window

#include "spy/WindowSpy.h"

#include "platform/Text.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace {

std::optional<long long> numberOf(const std::string& text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

int usage()
{
    std::cerr << "usage: pendrel-spy <executable> [--type <handle> <text> | --click <handle> <x> <y>]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return usage();
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::weakly_canonical(argv[1], error);
    const std::unique_ptr<platform::WindowSystem> windows = platform::createSystemWindowSystem();
    tools::WindowSpy spy(*windows);
    const std::string action = argc > 2 ? argv[2] : "";
    if (action.empty()) {
        const int found = spy.list(platform::fromUtf8(executable.string()), std::cout);
        if (found == 0) {
            std::cout << "no process runs " << executable.string() << '\n';
        }
        return found > 0 ? 0 : 1;
    }
    const std::optional<long long> handle = argc > 3 ? numberOf(argv[3]) : std::nullopt;
    if (action == "--type" && argc == 5 && handle) {
        return spy.type(static_cast<platform::WindowHandle>(*handle), platform::fromUtf8(argv[4])) ? 0 : 1;
    }
    const std::optional<long long> x = argc > 4 ? numberOf(argv[4]) : std::nullopt;
    const std::optional<long long> y = argc > 5 ? numberOf(argv[5]) : std::nullopt;
    if (action == "--click" && argc == 6 && handle && x && y) {
        return spy.click(static_cast<platform::WindowHandle>(*handle), static_cast<std::int32_t>(*x),
                         static_cast<std::int32_t>(*y))
                   ? 0
                   : 1;
    }
    return usage();
}
