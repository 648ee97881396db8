#pragma once

#include <string>

namespace platform {

// Plays sound files without waiting for them to end.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // False when the file cannot be played.
    virtual bool playFile(const std::u16string& file) = 0;
};

} // namespace platform
