// The per-flight-plan settings file (".pnd" beside the flight plan): loading it, exporting it, and the
// promise that settings this program saved load and save back unchanged.
#include "FuzzSupport.h"
#include "flightplans/FPLExtraConfigFile.h"
#include "settings/Configuration.h"
#include "settings/DedicatedServerConfig.h"
#include "settings/HostIniFile.h"
#include "settings/PendrelConfigFile.h"

#include <QString>

namespace {

// Loads the input as task.pnd, exports it to first.pnd, loads that export into a second object and
// exports it again to second.pnd. The two exports must match byte for byte. Both objects are built
// from one shared set of defaults and the same flight plan, so the loaded file is the only thing
// that differs between them.
QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

struct Defaults
{
    Defaults() : settings(pathText(fuzzing::scratchFolder() / "no settings"), false)
    {
        // Done in the body because the defaults come from the settings object itself, which has to
        // be constructed first.
        settings.Configuration = settings.DefaultConfig();
    }

    THostIniFile host = DefaultHostIniFile();
    TPendrelConfigFile settings;
};

// Gives a new object on each call, so the second load starts with nothing carried over from the
// first.
std::unique_ptr<TFPLExtraConfigFile> settingsOf(const std::filesystem::path& flightPlan,
                                                const Defaults& defaults)
{
    return std::make_unique<TFPLExtraConfigFile>(
        pathText(flightPlan), defaults.host, defaults.settings.Configuration,
        defaults.settings.DefaultConfig(), defaults.settings.DefaultServerConfig(), false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Defaults defaults;
    const std::filesystem::path folder = fuzzing::scratchFolder() / "plans";
    const std::filesystem::path flightPlan = folder / "task.fpl";
    // The flight plan does not depend on the input, so it is written only when it is absent.
    if (!std::filesystem::exists(flightPlan)) {
        fuzzing::writeFile(flightPlan,
                           "[Version]\r\nCondor version=2200\r\n[Task]\r\nTaskName=Fuzz\r\nCount=0\r\n");
    }
    // Exports of an earlier input are removed, so the comparison at the end cannot read them.
    std::filesystem::remove(folder / "first.pnd");
    std::filesystem::remove(folder / "second.pnd");
    fuzzing::writeFile(folder / "task.pnd", std::string_view(reinterpret_cast<const char*>(data), size));

    const auto input = settingsOf(flightPlan, defaults);
    input->Load();
    fuzzing::check(input->ExtraConfigFound(), "an existing settings file reads as missing");
    // The result is dropped; the call only runs the calculation on whatever values were loaded.
    input->JoinTimeLimitMinutes();
    fuzzing::check(input->Save(pathText(folder / "first.pnd")), "the settings could not be exported");

    const auto first = settingsOf(flightPlan, defaults);
    // The path is given because task.pnd still holds the raw input, not the exported settings.
    first->Load(pathText(folder / "first.pnd"));
    fuzzing::check(first->Save(pathText(folder / "second.pnd")),
                   "exported settings could not be exported again");
    fuzzing::check(fuzzing::readFile(folder / "first.pnd") == fuzzing::readFile(folder / "second.pnd"),
                   "exported settings export back otherwise");
    return 0;
}
