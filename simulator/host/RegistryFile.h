#pragma once

#include "platform/Registry.h"

#include <filesystem>

namespace simulator {

// The registry stand-in of a system without a registry, the same file the supervisor reads:
// "Pendrel/registry.ini" in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), whose
// sections are the keys ("HKEY_CURRENT_USER\SOFTWARE\Condor") and whose entries are the values.
class RegistryFile final : public platform::Registry
{
public:
    explicit RegistryFile(std::filesystem::path file) : fFile(std::move(file)) {}
    static std::filesystem::path userFile();

    std::optional<std::u16string> readString(platform::RegistryRoot root, const std::u16string& key,
                                             const std::u16string& valueName) const override;

private:
    std::filesystem::path fFile;
};

} // namespace simulator
