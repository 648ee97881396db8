#pragma once

#include "platform/WindowTypes.h"

namespace simulator {

// A message posted or sent to a window of the model: the few the supervisor uses.
struct WindowMessage
{
    enum class Kind { Mouse, KeyDownEnter, SystemCommand };

    Kind kind = Kind::KeyDownEnter;
    platform::MouseMessage mouse = platform::MouseMessage::Move;
    // Mouse position relative to the window's top-left corner.
    std::int32_t x = 0;
    std::int32_t y = 0;
    platform::SystemCommand command = platform::SystemCommand::Close;

    static WindowMessage mouseAt(platform::MouseMessage message, std::int32_t atX, std::int32_t atY)
    {
        WindowMessage result;
        result.kind = Kind::Mouse;
        result.mouse = message;
        result.x = atX;
        result.y = atY;
        return result;
    }
    static WindowMessage enter() { return WindowMessage(); }
    static WindowMessage systemCommand(platform::SystemCommand which)
    {
        WindowMessage result;
        result.kind = Kind::SystemCommand;
        result.command = which;
        return result;
    }
};

} // namespace simulator
