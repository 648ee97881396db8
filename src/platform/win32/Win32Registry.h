#pragma once

#include "platform/Registry.h"

namespace platform {

// String values of the Windows registry, in the registry view the program gets by default.
class Win32Registry final : public Registry
{
public:
    std::optional<std::u16string> readString(RegistryRoot root, const std::u16string& key,
                                             const std::u16string& valueName) const override;
};

} // namespace platform
