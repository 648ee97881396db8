#include "platform/win32/Win32SoundPlayer.h"

#include "platform/win32/Win32Conversions.h"

#include <mmsystem.h>

namespace platform {

bool Win32SoundPlayer::playFile(const std::u16string& file)
{
    const std::wstring name = toWide(file);
    // Played asynchronously, the call succeeds before the file is even looked at.
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    return PlaySoundW(name.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}

} // namespace platform
