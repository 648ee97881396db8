// Settings of the program's first versions: the old main settings file and the old per-flight-plan
// file. Whatever the bytes, the conversion either puts a loadable current file in place and keeps the
// old bytes beside it, or leaves every file as it was; and it never converts the same settings twice.
#include "FuzzSupport.h"
#include "flightplans/OldFPLSettingsConversion.h"
#include "settings/HostIniFile.h"
#include "settings/OldConfigConversion.h"
#include "settings/PendrelConfigFile.h"

#include <QString>

namespace {

// Puts the same input through two separate conversions, first as main settings and then as the
// settings beside a small fixed flight plan. Each half empties its own folder before it writes
// anything, so the files found after the conversion come from this input alone. The result a
// conversion reports is then held against the files on disk.
QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Input that is not converted ends the check early, once the file is shown to be untouched.
// Otherwise the kept copy, the loaded result and a second conversion are checked in turn.
void mainSettings(std::string_view bytes)
{
    const std::filesystem::path folder = fuzzing::scratchFolder() / "settings";
    // A Pendrel.ini.old from an earlier input must not be taken for the copy this conversion
    // keeps.
    std::filesystem::remove_all(folder);
    const std::filesystem::path file = folder / "Pendrel.ini";
    fuzzing::writeFile(file, bytes);

    const auto result = TOldConfigConversion::Convert(pathText(folder));
    if (!result.Converted) {
        fuzzing::check(fuzzing::readFile(file) == bytes, "settings that were not converted changed");
        return;
    }
    fuzzing::check(result.Error.isEmpty(), "a conversion both succeeded and failed");
    fuzzing::check(fuzzing::readFile(folder / "Pendrel.ini.old") == bytes, "the old settings were not kept");
    TPendrelConfigFile converted(pathText(folder), false);
    fuzzing::check(converted.Load(), "the converted settings cannot be loaded");
    fuzzing::check(converted.Configuration.Version == 2, "the converted settings have an old version");
    // Taken before the second Convert call, so that a rewrite by that call shows up as a
    // difference.
    const std::string newBytes = fuzzing::readFile(file);
    fuzzing::check(!TOldConfigConversion::Convert(pathText(folder)).Converted, "settings were converted twice");
    fuzzing::check(fuzzing::readFile(file) == newBytes, "a second start changed the converted settings");
}

void flightPlanSettings(std::string_view bytes)
{
    // Built once, on the first call, and used for every later input.
    static const TPendrelConfigFile defaults(pathText(fuzzing::scratchFolder() / "no settings"), false);
    const std::filesystem::path folder = fuzzing::scratchFolder() / "plans";
    std::filesystem::remove_all(folder);
    const std::filesystem::path flightPlan = folder / "task.fpl";
    // The flight plan stays the same for every input and has no turnpoints (Count=0), so only the
    // settings bytes vary.
    fuzzing::writeFile(flightPlan, "[Version]\r\nCondor version=2200\r\n[Task]\r\nTaskName=Fuzz\r\nCount=0\r\n");
    fuzzing::writeFile(folder / "task.FBLSettings", bytes);

    const auto result =
        TOldFPLSettingsConversion::Convert(pathText(flightPlan), DefaultHostIniFile(), defaults.DefaultConfig(),
                                           defaults.DefaultConfig(), defaults.DefaultServerConfig());
    fuzzing::check(fuzzing::readFile(folder / "task.FPLSettings") == bytes, "the old settings changed");
    // Holds both ways: a reported conversion without task.pnd fails, and so does a task.pnd
    // without a reported conversion. This relies on the folder having been emptied above.
    fuzzing::check(result.Converted == std::filesystem::exists(folder / "task.pnd"),
                   "the settings file does not tell the conversion's outcome");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mainSettings(bytes);
    flightPlanSettings(bytes);
    return 0;
}
