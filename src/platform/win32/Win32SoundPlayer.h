#pragma once

#include "platform/Sound.h"

namespace platform {

// Sound files played by the system's wave player (PlaySoundW).
class Win32SoundPlayer final : public SoundPlayer
{
public:
    bool playFile(const std::u16string& file) override;
};

} // namespace platform
