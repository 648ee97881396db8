// The program's settings file "Pendrel.ini": loading it (an 8-bit file is converted first), saving the
// settings into it, and the promise that settings this program saved load and save back unchanged.
#include "FuzzSupport.h"
#include "settings/PendrelConfigFile.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzzing::scratchFolder() / "settings";
    const std::filesystem::path file = folder / "Pendrel.ini";
    fuzzing::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    const QString path = QString::fromStdString(folder.string());

    TPendrelConfigFile input(path, true);
    input.CheckAppDirUse();
    fuzzing::check(input.Save(), "the settings could not be saved");
    const std::string firstBytes = fuzzing::readFile(file);

    TPendrelConfigFile saved(path, true);
    fuzzing::check(saved.Save(), "saved settings could not be saved again");
    fuzzing::check(fuzzing::readFile(file) == firstBytes, "saved settings save back otherwise");
    return 0;
}
