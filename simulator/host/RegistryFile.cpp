/*
 * Answers registry reads from an INI file, which is parsed anew on each read, so nothing is cached
 * and an edit to the file shows up at the next read.
 */
#include "simulator/host/RegistryFile.h"

#include "simulator/server/IniFile.h"

#include "platform/Text.h"

#include <cstdlib>

namespace simulator {

std::filesystem::path RegistryFile::userFile()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset. With HOME unset as well, the result is a relative
    // path below the working folder.
    const std::filesystem::path folder = configHome != nullptr && *configHome != '\0'
                                             ? std::filesystem::path(configHome)
                                             : std::filesystem::path(home != nullptr ? home : "") / ".config";
    return folder / "Pendrel" / "registry.ini";
}

std::optional<std::u16string> RegistryFile::readString(platform::RegistryRoot root, const std::u16string& key,
                                                       const std::u16string& valueName) const
{
    const IniFile file = IniFile::load(fFile);
    // Root and key together form the section name; a root other than CurrentUser is looked up
    // under HKEY_LOCAL_MACHINE.
    const std::string rootName =
        root == platform::RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\";
    const std::optional<std::string> value = file.value(rootName + platform::toUtf8(key), platform::toUtf8(valueName));
    if (!value) {
        return std::nullopt;
    }
    return platform::fromUtf8(*value);
}

} // namespace simulator
