#pragma once

#include <optional>
#include <string>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Read access to string values of the system registry (or of the stand-in a platform without one uses).
class Registry
{
public:
    virtual ~Registry() = default;

    // The value, or nothing when the key or the value does not exist.
    virtual std::optional<std::u16string> readString(RegistryRoot root, const std::u16string& key,
                                                     const std::u16string& valueName) const = 0;
};

} // namespace platform
