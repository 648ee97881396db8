/*
 * Reads processes, windows and controls through the window system and writes them as indented
 * text, one line for each. list() picks the processes by path, goes through their threads to the
 * windows, and hands each window's rectangle down so that its controls can be placed relative to
 * it. type() and click() work on a bare handle and need no listing first.
 */
#include "spy/WindowSpy.h"

#include "platform/Text.h"

namespace tools {

using platform::WindowHandle;

std::string spyRect(const platform::Rect& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// The cut comes before the escaping, so maxLength counts characters of the original text. With a
// limit of 3, the five characters a, b, line feed, c, d print as "ab\n" ... (5 characters).
std::string spyText(const std::u16string& text, std::size_t maxLength)
{
    std::u16string shown = text.substr(0, maxLength);
    std::u16string escaped;
    for (const char16_t c : shown) {
        // Backslashes are doubled so that a backslash followed by n in the text cannot be mistaken
        // for a line feed.
        escaped += c == u'\r' ? u"\\r" : c == u'\n' ? u"\\n" : c == u'\\' ? u"\\\\" : std::u16string(1, c);
    }
    std::string result = "\"" + platform::toUtf8(escaped) + "\"";
    if (text.size() > maxLength) {
        result += " ... (" + std::to_string(text.size()) + " characters)";
    }
    return result;
}

// Applies this spy's cut length to titles, control texts and list items. Class names go to
// spyText() directly and stay whole.
std::string WindowSpy::text(const std::u16string& text) const
{
    return spyText(text, fCutTextsAt);
}

WindowSpy::WindowSpy(platform::WindowSystem& windows, std::size_t cutTextsAt)
    : fWindows(windows), fCutTextsAt(cutTextsAt)
{
}

std::vector<platform::ProcessEntry> WindowSpy::matchingProcesses(const std::u16string& executablePath)
{
    std::vector<platform::ProcessEntry> matching;
    const std::u16string wanted = platform::lowerAscii(executablePath);
    for (platform::ProcessEntry& process : fWindows.processSnapshot()) {
        // A process with an empty path is left out, so an empty argument matches nothing.
        if (!process.executablePath.empty() && platform::lowerAscii(process.executablePath) == wanted) {
            matching.push_back(std::move(process));
        }
    }
    return matching;
}

int WindowSpy::list(const std::u16string& executablePath, std::ostream& out)
{
    int count = 0;
    for (const platform::ProcessEntry& process : matchingProcesses(executablePath)) {
        ++count;
        out << "process " << process.processId << ' ' << platform::toUtf8(process.executablePath) << '\n';
        for (const platform::ThreadId thread : process.threadIds) {
            for (const WindowHandle window : fWindows.threadWindows(thread)) {
                listWindow(window, out);
            }
        }
    }
    return count;
}

void WindowSpy::listWindow(WindowHandle window, std::ostream& out)
{
    const platform::Rect rect = fWindows.windowRect(window);
    out << "  window " << window << " class " << spyText(fWindows.className(window)) << " rect " << spyRect(rect)
        << " title " << text(fWindows.windowText(window)) << '\n';
    for (const WindowHandle control : fWindows.childWindows(window)) {
        listControl(control, rect, out);
    }
}

void WindowSpy::listControl(WindowHandle control, const platform::Rect& windowRect, std::ostream& out)
{
    const platform::Rect rect = fWindows.windowRect(control);
    // Right and bottom are negative for a control that ends inside the window. Window
    // 100,50,900,650 with control 700,580,880,630 gives 600,530,-20,-20.
    const platform::Rect relative{rect.left - windowRect.left, rect.top - windowRect.top, rect.right - windowRect.right,
                                  rect.bottom - windowRect.bottom};
    out << "    control " << control << " id " << fWindows.controlId(control) << " class "
        << spyText(fWindows.className(control)) << " rect " << spyRect(relative) << " text "
        << text(fWindows.windowText(control)) << '\n';
    const int items = fWindows.listBoxCount(control);
    for (int index = 0; index < items; ++index) {
        out << "      item " << index << ' ' << text(fWindows.listBoxItem(control, index)) << '\n';
    }
}

bool WindowSpy::type(WindowHandle control, const std::u16string& text)
{
    // Enter is posted only once the text has been set, so a failed change does not submit the old
    // text.
    return fWindows.setWindowText(control, text) && fWindows.postKeyDownEnter(control);
}

bool WindowSpy::click(WindowHandle window, std::int32_t x, std::int32_t y)
{
    // The order is that of a real click, and the first message that cannot be posted ends the
    // sequence.
    return fWindows.postMouse(window, platform::MouseMessage::Move, x, y) &&
           fWindows.postMouse(window, platform::MouseMessage::LeftButtonDown, x, y) &&
           fWindows.postMouse(window, platform::MouseMessage::LeftButtonUp, x, y);
}

} // namespace tools
