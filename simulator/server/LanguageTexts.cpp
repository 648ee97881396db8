/*
 * Supplies the server's display texts in the chosen language and fills values into their
 * placeholders. The texts come either from a language file in the install folder, which is found
 * through the registry, or from a built-in German set. In both cases a default LanguageTexts is
 * the starting point and entries are overwritten one by one, so whatever a source lacks keeps its
 * default.
 */
#include "simulator/server/LanguageTexts.h"

#include "simulator/server/IniFile.h"

#include "platform/Registry.h"
#include "platform/Text.h"

#include <cstdio>

namespace simulator {

namespace {

constexpr const char* kSection = "ResourceStrings";

void readText(const IniFile& ini, const char* id, std::string& text)
{
    std::string value = ini.text(kSection, id);
    // A missing and an empty entry look the same here, and both leave the default in text.
    if (value.empty()) {
        return;
    }
    // The language files double every apostrophe.
    for (std::size_t at = value.find("''"); at != std::string::npos; at = value.find("''", at + 1)) {
        value.erase(at, 1);
    }
    text = value;
}

std::string replaceFirst(const std::string& text, std::string_view placeholder, const std::string& value)
{
    const std::size_t at = text.find(placeholder);
    // A text without the placeholder comes back unchanged and the value is not shown.
    if (at == std::string::npos) {
        return text;
    }
    return text.substr(0, at) + value + text.substr(at + placeholder.size());
}

} // namespace

std::filesystem::path LanguageTexts::fileOf(const std::filesystem::path& serverFolder, const std::string& language)
{
    return serverFolder / "GUI" / "Languages" / "DS" / ("DS_" + language + ".lng");
}

LanguageTexts LanguageTexts::fromRegistry(const platform::Registry& registry)
{
    using platform::RegistryRoot;
    const std::u16string key = u"SOFTWARE\\Condor";
    std::filesystem::path installFolder;
    // The user's own entry is tried before the machine-wide one. A folder counts only if it holds
    // the server program, so an outdated entry falls through to the next root. The error_code
    // overload makes an unreadable path count as not found instead of throwing.
    for (const RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        const std::string folder = platform::toUtf8(registry.readString(root, key, u"InstallDir").value_or(u""));
        std::error_code error;
        if (!folder.empty() && std::filesystem::is_regular_file(std::filesystem::path(folder) / "CondorDedicated.exe", error)) {
            installFolder = folder;
            break;
        }
    }
    if (installFolder.empty()) {
        return LanguageTexts();
    }
    // The language is read from the user's settings even if the folder came from the machine-wide
    // entry. Without a value the name is empty, and load returns the defaults.
    return load(installFolder,
                platform::toUtf8(registry.readString(RegistryRoot::CurrentUser, key, u"Language").value_or(u"")));
}

LanguageTexts LanguageTexts::forLanguage(const std::string& language)
{
    LanguageTexts texts;
    if (lowerAscii(language) != "german") {
        return texts;
    }
    texts.windowTitle = "Condor Wettbewerbsserver, Version";
    texts.serverNotRunning = "Server ist nicht gestartet";
    texts.time = "Spielzeit: %s";
    texts.status = "Lage: %s";
    texts.leader = "Vorne liegt: %s";
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of the next part is one.
    texts.distanceFlown = "Zur\xC3\xBC" "ckgelegt: %0.1f km";
    texts.stopJoinIn = "Einstieg endet in: %s";
    texts.joiningEnabled = "Einstieg offen";
    texts.raceStartsIn = "Start des Rennens in: %s";
    texts.waitingForRaceStart = "warten auf den Rennstart";
    texts.raceInProgress = "Rennen l\xC3\xA4uft";
    return texts;
}

LanguageTexts LanguageTexts::load(const std::filesystem::path& installFolder, const std::string& language)
{
    LanguageTexts texts;
    if (language.empty()) {
        return texts;
    }
    const IniFile ini = IniFile::load(fileOf(installFolder, language));
    readText(ini, "65148_UBResStrDS_frsCondorDedicatedServerVersion", texts.windowTitle);
    readText(ini, "65123_UBResStrDS_frsServerNotRunning", texts.serverNotRunning);
    readText(ini, "65125_UBResStrDS_frsTime", texts.time);
    readText(ini, "65124_UBResStrDS_frsStatus", texts.status);
    readText(ini, "65129_UBResStrDS_frsLeader", texts.leader);
    readText(ini, "65128_UBResStrDS_frsDistanceFlown", texts.distanceFlown);
    readText(ini, "65127_UBResStrDS_frsStopJoinIn", texts.stopJoinIn);
    readText(ini, "65120_UBResStrDS_frsJoiningEnabled", texts.joiningEnabled);
    readText(ini, "65130_UBResStrDS_frsRaceStartsIn", texts.raceStartsIn);
    readText(ini, "65122_UBResStrDS_frsWaitingForRaceStart", texts.waitingForRaceStart);
    readText(ini, "65121_UBResStrDS_frsRaceInProgress", texts.raceInProgress);
    return texts;
}

std::string LanguageTexts::format(const std::string& text, const std::string& value)
{
    return replaceFirst(text, "%s", value);
}

std::string LanguageTexts::format(const std::string& text, double value)
{
    char number[32];
    // The number is formatted separately and then put in place of the literal "%0.1f", so 12.34
    // appears as 12.3. The language text itself is not used as a printf format, and other percent
    // signs in it stay as they are.
    std::snprintf(number, sizeof number, "%.1f", value);
    return replaceFirst(text, "%0.1f", number);
}

} // namespace simulator
