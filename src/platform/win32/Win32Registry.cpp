/*
 * Reads one string value from the registry in two steps, first its size and then its text, and
 * gives nullopt when either step fails.
 */
#include "platform/win32/Win32Registry.h"

#include "platform/win32/Win32Conversions.h"

namespace platform {

std::optional<std::u16string> Win32Registry::readString(RegistryRoot root, const std::u16string& key,
                                                        const std::u16string& valueName) const
{
    const HKEY rootKey = root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const std::wstring subKey = toWide(key);
    const std::wstring name = toWide(valueName);
    DWORD bytes = 0;
    if (RegGetValueW(rootKey, subKey.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // One character more than reported. A size of 8 bytes for abc gives 5 characters, and the
    // resize below cuts them back to 3.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    // A value that has outgrown the buffer since the first call fails here and is not cut short.
    if (RegGetValueW(rootKey, subKey.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(wcsnlen(value.c_str(), value.size()));
    return fromWide(value);
}

} // namespace platform
