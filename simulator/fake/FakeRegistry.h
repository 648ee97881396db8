/*
 * Registry reads are answered from one in-memory map keyed by root, key and value name together,
 * which a test fills beforehand.
 */
#pragma once

#include "platform/Registry.h"

#include <map>
#include <tuple>

namespace platform {

// The registry of unit tests: values set by the test, nothing else.
class FakeRegistry final : public Registry
{
public:
    void clear() { fValues.clear(); }
    void set(RegistryRoot root, const std::u16string& key, const std::u16string& valueName, std::u16string value)
    {
        fValues[{root, key, valueName}] = std::move(value);
    }

    std::optional<std::u16string> readString(RegistryRoot root, const std::u16string& key,
                                             const std::u16string& valueName) const override
    {
        // Names must match exactly, letter case included. A value stored as empty text is still
        // found, unlike one that was not set.
        const auto found = fValues.find({root, key, valueName});
        return found != fValues.end() ? std::optional(found->second) : std::nullopt;
    }

private:
    std::map<std::tuple<RegistryRoot, std::u16string, std::u16string>, std::u16string> fValues;
};

} // namespace platform
