#pragma once

#include "platform/WindowSystem.h"

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// Lists, through the window seam, the processes of one executable with their windows and controls, the
// way the supervisor's inventory sees them; and works a control by hand. For operators whose server
// window is not recognised, and for tests and checks.
class WindowSpy
{
public:
    // Texts are shown whole unless a length to cut them at is given.
    explicit WindowSpy(platform::WindowSystem& windows, std::size_t cutTextsAt = std::string::npos);

    // The processes whose executable path equals the given one, letter case ignored.
    std::vector<platform::ProcessEntry> matchingProcesses(const std::u16string& executablePath);

    // Per process its top-level windows; per window handle, class, screen rectangle and title, then
    // every control with handle, id, class, rectangle relative to the window (left/top from its
    // top-left corner, right/bottom from its right and bottom edges), text and list-box items.
    // Returns the number of processes listed.
    int list(const std::u16string& executablePath, std::ostream& out);

    // Sets the control's text and presses Enter in it.
    bool type(platform::WindowHandle control, const std::u16string& text);
    // Moves the mouse to the point of the window and clicks the left button there.
    bool click(platform::WindowHandle window, std::int32_t x, std::int32_t y);

private:
    void listWindow(platform::WindowHandle window, std::ostream& out);
    void listControl(platform::WindowHandle control, const platform::Rect& windowRect, std::ostream& out);

    std::string text(const std::u16string& text) const;

    platform::WindowSystem& fWindows;
    std::size_t fCutTextsAt;
};

// A text on one line: line ends and backslashes escaped, cut after maxLength characters.
std::string spyText(const std::u16string& text, std::size_t maxLength = std::string::npos);
// A rectangle as "left,top,right,bottom".
std::string spyRect(const platform::Rect& rect);

} // namespace tools
