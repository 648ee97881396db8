/*
 * Builds the compound readings of windows and processes from the single questions a backend has to
 * answer. No state is kept, and a reading made of several calls can see the desktop change between
 * them. A window that vanishes midway then yields empty or zero values rather than an error.
 * DesktopWindowSystem overrides several of these methods with combined requests and falls back to
 * the versions here when a program refuses one.
 */
#include "WindowSystem.h"

#include "platform/Text.h"

#include <algorithm>

namespace platform {

std::u16string WindowSystem::windowText(WindowHandle window)
{
    // The extra one is for the terminator: a length of 5 asks for a buffer of 6, which holds at
    // most 5 characters.
    const std::size_t length = std::min(windowTextLength(window), kMaxWindowTextLength);
    return length > 0 ? windowText(window, length + 1) : std::u16string();
}

std::vector<ProcessEntry> WindowSystem::processesNamed(const std::vector<std::u16string>& exeFiles)
{
    std::vector<std::u16string> wanted;
    for (const std::u16string& name : exeFiles) {
        wanted.push_back(lowerAscii(name));
    }
    std::vector<ProcessEntry> named = processSnapshot();
    std::erase_if(named, [&wanted](const ProcessEntry& process) {
        return std::find(wanted.begin(), wanted.end(), lowerAscii(process.exeFile)) == wanted.end();
    });
    return named;
}

std::vector<ProcessEntry> WindowSystem::processesStillRunning(const std::vector<ProcessEntry>& known)
{
    const std::vector<ProcessEntry> running = processSnapshot();
    std::vector<ProcessEntry> still;
    for (const ProcessEntry& process : known) {
        const auto now = std::find_if(running.begin(), running.end(), [&process](const ProcessEntry& entry) {
            return entry.processId == process.processId && entry.startTime == process.startTime;
        });
        // Id 0 never counts as running. The fresh entry is kept, not the known one, so its thread
        // list is current.
        if (process.processId != 0 && now != running.end()) {
            still.push_back(*now);
        }
    }
    return still;
}

std::vector<WindowDescription> WindowSystem::describeChildWindows(WindowHandle window)
{
    std::vector<WindowDescription> descriptions;
    for (const WindowHandle child : childWindows(window)) {
        descriptions.push_back({child, controlId(child), className(child), windowRect(child)});
    }
    return descriptions;
}

std::vector<std::u16string> WindowSystem::listBoxItems(WindowHandle listBox)
{
    // Goes through the virtual reading, so a backend's single round trip serves this call too.
    return listBoxContents(listBox).items;
}

ListBoxContents WindowSystem::listBoxContents(WindowHandle listBox)
{
    ListBoxContents contents;
    // An error count of -1 becomes 0. The count itself stays uncapped: a box reporting 5000 gives
    // count 5000 with 4096 items.
    contents.count = std::max(0, listBoxCount(listBox));
    const int readable = std::min(contents.count, kMaxListBoxItems);
    contents.items.reserve(static_cast<std::size_t>(readable));
    for (int index = 0; index < readable; ++index) {
        contents.items.push_back(listBoxItem(listBox, index));
    }
    return contents;
}

std::optional<EditLines> WindowSystem::editLines(WindowHandle box, int first)
{
    EditLines read;
    read.count = editLineCount(box);
    if (read.count <= 0 || first < 0 || first > read.count || read.count - first > kMaxEditLinesRead) {
        return std::nullopt;
    }
    read.lines.reserve(static_cast<std::size_t>(read.count - first));
    for (int index = first; index < read.count; ++index) {
        read.lines.push_back(editLine(box, index));
    }
    return read;
}

WindowTree WindowSystem::describeWindowTree(WindowHandle window)
{
    WindowTree tree;
    if (!isWindow(window)) {
        return tree;
    }
    tree.window = {window, controlId(window), className(window), windowRect(window)};
    tree.text = windowText(window);
    tree.descendants = describeChildWindows(window);
    return tree;
}

bool WindowSystem::bringWindowToFront(WindowHandle window)
{
    if (!isWindow(window)) {
        return false;
    }
    // Restoring only when minimised matters, since Restore would also shrink a maximised window.
    if (isMinimized(window)) {
        showWindow(window, ShowMode::Restore);
    }
    setForegroundWindow(window);
    // Asks who is in front now, because the system may decline the request.
    return foregroundWindow() == window;
}

} // namespace platform
