// A server program's host.ini: reading its values, writing ours into it, and the promise that a file
// this program wrote reads and writes back unchanged.
#include "FuzzSupport.h"
#include "settings/CDSConfigFile.h"

#include <QString>

namespace {

// Writes the input as host.ini in a scratch folder and takes it through two passes. The first
// backs the file up, saves over it, reads the result and restores the input bytes. The second
// writes the values read there to first.ini, loads that file and writes it again as second.ini,
// comparing values first and bytes last.
QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzzing::scratchFolder() / "server";
    // Files left by an earlier input would otherwise still be there, and a check below could meet
    // a stale copy.
    std::filesystem::remove(folder / "first.ini");
    std::filesystem::remove(folder / "second.ini");
    std::filesystem::remove(folder / "host.ini.pendrel-backup");
    const std::string_view original(reinterpret_cast<const char*>(data), size);
    fuzzing::writeFile(folder / "host.ini", original);

    TCDSConfigFile host(pathText(folder));
    fuzzing::check(host.Configuration.Loaded, "an existing host.ini reads as missing");
    host.Backup();
    fuzzing::check(host.Save(), "host.ini could not be written");
    // Must be read between Save and Restore, because Restore puts the input bytes back under the
    // same name.
    const THostIniFile written = host.LoadFrom(host.Filename());
    fuzzing::check(host.Restore(), "host.ini could not be put back");
    fuzzing::check(fuzzing::readFile(folder / "host.ini") == original,
                   "host.ini was not put back byte for byte");
    fuzzing::check(!std::filesystem::exists(folder / "host.ini.pendrel-backup"), "the kept copy stayed");

    // What was written reads back the same when written once more.
    fuzzing::check(TCDSConfigFile::SaveAs(written, pathText(folder / "first.ini")),
                   "a copy could not be written");
    const THostIniFile first = host.LoadFrom(pathText(folder / "first.ini"));
    fuzzing::check(!TCDSConfigFile::IsConfigDifferent(written, first, true),
                   "written values read back otherwise");
    fuzzing::check(TCDSConfigFile::SaveAs(first, pathText(folder / "second.ini")),
                   "a copy could not be written");
    // Equal values can still be written as different text, so the bytes are compared as well.
    fuzzing::check(fuzzing::readFile(folder / "first.ini") == fuzzing::readFile(folder / "second.ini"),
                   "written values write back otherwise");
    return 0;
}
