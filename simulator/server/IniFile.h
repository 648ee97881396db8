#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace simulator {

// Reads the INI files the server program is given: sections in brackets, "key=value" lines. Section
// and key names ignore letter case; a missing or unreadable file reads as empty. Lines that are
// neither are skipped, so a garbled file gives whatever keys it still holds.
class IniFile
{
public:
    static IniFile load(const std::filesystem::path& file);
    static IniFile parse(std::string_view content);

    bool loaded() const { return fLoaded; }
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string text(std::string_view section, std::string_view key, std::string fallback = {}) const;
    long long integer(std::string_view section, std::string_view key, long long fallback) const;
    double real(std::string_view section, std::string_view key, double fallback) const;

private:
    bool fLoaded = false;
    // "section\nkey", lower-cased.
    std::map<std::string, std::string> fValues;
};

std::string lowerAscii(std::string_view text);
// The whole text as a number, blanks around it allowed; nothing when it is no number.
std::optional<long long> parseInteger(std::string_view text);
std::optional<double> parseReal(std::string_view text);
std::string trimmed(std::string_view text);

} // namespace simulator
