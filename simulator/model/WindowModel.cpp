/*
 * Keeps a tree of simulated windows in a map keyed by handle; parents list their children, and
 * top-level windows have a list of their own. Creating and destroying must keep the map and these
 * lists in step. Queries look the handle up first and answer an unknown one with an empty, zero or
 * false result. Text, item and show changes are stored first and then reported to the observer,
 * while destruction is reported before the window goes. Line queries use a cached index of line
 * spans, which text edits cut back, shift or mark as unknown and the next query completes.
 */
#include "simulator/model/WindowModel.h"

#include "platform/WindowHandles.h"

#include <algorithm>

namespace simulator {

using platform::WindowHandle;

WindowModel::WindowModel(platform::ProcessId process, platform::ThreadId uiThread)
    : fProcess(process), fUiThread(uiThread)
{
}

std::uint32_t WindowModel::freeSlot()
{
    // Slots go round before one is reused, so a stale handle rarely names a new window.
    for (std::uint32_t tries = 1; tries < platform::kWindowSlotCount; ++tries) {
        const std::uint32_t slot = fNextSlot;
        // Slot 0 is left out when the counter wraps, because 0 is what freeSlot returns for
        // failure. With a slot count of 4 the counter runs 1, 2, 3, 1.
        fNextSlot = fNextSlot + 1 < platform::kWindowSlotCount ? fNextSlot + 1 : 1;
        if (!exists(platform::makeWindowHandle(fProcess, slot))) {
            return slot;
        }
    }
    return 0;
}

WindowHandle WindowModel::create(const WindowLayout& layout)
{
    const Window* parent = layout.parent != 0 ? find(layout.parent) : nullptr;
    // An unknown parent is refused before a slot is taken, so a failed call leaves the model and
    // the slot counter unchanged.
    if (layout.parent != 0 && parent == nullptr) {
        return 0;
    }
    const std::uint32_t slot = freeSlot();
    if (slot == 0) {
        return 0;
    }
    const WindowHandle handle = platform::makeWindowHandle(fProcess, slot);
    Window window;
    window.layout = layout;
    // The stored rectangle is in screen coordinates. Both horizontal edges move by the parent's
    // left and both vertical ones by its top, so the size is kept: left 10 and right 50 in a
    // parent at left 100 become 110 and 150. The parent's own screenRect is already absolute, so
    // one addition is enough at any depth.
    window.screenRect = layout.rect;
    if (parent != nullptr) {
        window.screenRect.left += parent->screenRect.left;
        window.screenRect.right += parent->screenRect.left;
        window.screenRect.top += parent->screenRect.top;
        window.screenRect.bottom += parent->screenRect.top;
        find(layout.parent)->children.push_back(handle);
    } else {
        fTopLevel.push_back(handle);
    }
    fWindows.emplace(handle, std::move(window));
    if (fObserver != nullptr) {
        fObserver->windowCreated(handle);
    }
    return handle;
}

void WindowModel::destroy(WindowHandle window)
{
    Window* found = find(window);
    if (found == nullptr) {
        return;
    }
    // Iterate over a copy: each nested destroy erases its handle from this window's own children,
    // which would invalidate the loop's iterators.
    const std::vector<WindowHandle> children = found->children;
    for (const WindowHandle child : children) {
        destroy(child);
    }
    if (fObserver != nullptr) {
        fObserver->windowDestroyed(window);
    }
    if (Window* parent = find(found->layout.parent)) {
        std::erase(parent->children, window);
    }
    std::erase(fTopLevel, window);
    // The entry goes last, because found points into it and the observer's callback may still
    // query the window.
    fWindows.erase(window);
}

bool WindowModel::exists(WindowHandle window) const
{
    return find(window) != nullptr;
}

std::vector<WindowHandle> WindowModel::topLevelWindows(platform::ThreadId thread) const
{
    // All windows of the model belong to the UI thread, so any other thread id gets an empty list.
    return thread == fUiThread ? fTopLevel : std::vector<WindowHandle>();
}

void WindowModel::collectDescendants(WindowHandle window, std::vector<WindowHandle>& out) const
{
    if (const Window* found = find(window)) {
        for (const WindowHandle child : found->children) {
            // Depth first: a child is followed directly by its own descendants, and siblings stay
            // in creation order. The starting window is not part of the result.
            out.push_back(child);
            collectDescendants(child, out);
        }
    }
}

std::vector<WindowHandle> WindowModel::descendants(WindowHandle window) const
{
    std::vector<WindowHandle> result;
    collectDescendants(window, result);
    return result;
}

std::u16string WindowModel::text(WindowHandle window) const
{
    const Window* found = find(window);
    return found != nullptr ? found->layout.text : std::u16string();
}

std::u16string WindowModel::text(WindowHandle window, std::size_t bufferSize) const
{
    const Window* found = find(window);
    // Without the test for 0, bufferSize - 1 would wrap round to a huge count and return the whole
    // text. A buffer of 4 turns "abcdef" into "abc".
    if (found == nullptr || bufferSize == 0) {
        return std::u16string();
    }
    return found->layout.text.substr(0, bufferSize - 1);
}

void WindowModel::setText(WindowHandle window, const std::u16string& text)
{
    if (Window* found = find(window)) {
        found->layout.text = text;
        found->linesKnown = false;
        if (fObserver != nullptr) {
            fObserver->textChanged(window);
        }
    }
}

void WindowModel::appendText(WindowHandle window, const std::u16string& text)
{
    if (Window* found = find(window)) {
        found->layout.text += text;
        // The last two lines may change (a CR followed by an LF ends one line): index again from there.
        if (found->linesKnown) {
            std::vector<std::pair<std::size_t, std::size_t>>& lines = found->lines;
            // The entries that stay are correct but no longer cover the whole text; linesOf reads
            // on from the start of the last one. For "x\na\r" the index is (0,1), (2,1), (4,0).
            // Appending "\nb" cuts it to (0,1), and the next query completes it with (2,1) and
            // (5,1). If nothing is left, the index is rebuilt from the beginning.
            lines.resize(lines.size() > 2 ? lines.size() - 2 : 0);
            found->linesKnown = !lines.empty();
        }
        if (fObserver != nullptr) {
            fObserver->textChanged(window);
        }
    }
}

void WindowModel::eraseLeadingText(WindowHandle window, std::size_t count)
{
    Window* found = find(window);
    if (found == nullptr) {
        return;
    }
    std::u16string& text = found->layout.text;
    count = std::min(count, text.size());
    text.erase(0, count);
    // Lines that began in the erased part are gone (a line cut in the middle is read again).
    auto& lines = found->lines;
    const auto kept = std::find_if(lines.begin(), lines.end(), [count](const auto& line) { return line.first > count; });
    // The index can be kept only if the cut falls exactly on the start of a line. For "ab\ncd\nef"
    // the lines start at 0, 3 and 6: erasing 3 characters drops the first entry and shifts the
    // others to 0 and 3, while erasing 4 cuts into "cd" and makes the index unknown.
    const bool cutInALine = kept == lines.begin() || (kept - 1)->first != count;
    if (!found->linesKnown || cutInALine) {
        found->linesKnown = false;
    } else {
        lines.erase(lines.begin(), kept - 1);
        for (auto& line : lines) {
            line.first -= count;
        }
    }
    if (fObserver != nullptr) {
        fObserver->textChanged(window);
    }
}

// Completes the index and returns a reference into the window, valid until its text changes or it
// is destroyed. Even the const queries write to this cache, so they must not run on several
// threads at once.
const std::vector<std::pair<std::size_t, std::size_t>>& WindowModel::linesOf(const Window& window)
{
    const std::u16string& text = window.layout.text;
    std::vector<std::pair<std::size_t, std::size_t>>& lines = window.lines;
    if (!window.linesKnown) {
        lines.clear();
    }
    // The last entry is always read again, as text may have been appended to it. When nothing has
    // changed, a query therefore scans only the last line.
    std::size_t start = lines.empty() ? 0 : lines.back().first;
    if (!lines.empty()) {
        lines.pop_back();
    }
    for (std::size_t at = start; at < text.size(); ++at) {
        if (text[at] != u'\r' && text[at] != u'\n') {
            continue;
        }
        lines.emplace_back(start, at - start);
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
            ++at;
        }
        start = at + 1;
    }
    // What follows the last line end is a line too, even when it has no characters. "a\r\n" gives
    // (0,1) and (3,0), and an empty text gives (0,0), so the index is not empty after this.
    lines.emplace_back(start, text.size() - start);
    window.linesKnown = true;
    return lines;
}

int WindowModel::lineCount(WindowHandle window) const
{
    const Window* found = find(window);
    return found != nullptr ? static_cast<int>(linesOf(*found).size()) : 0;
}

std::u16string WindowModel::line(WindowHandle window, int index) const
{
    const Window* found = find(window);
    if (found == nullptr || index < 0) {
        return std::u16string();
    }
    const auto& lines = linesOf(*found);
    if (static_cast<std::size_t>(index) >= lines.size()) {
        return std::u16string();
    }
    const auto [start, length] = lines[static_cast<std::size_t>(index)];
    return found->layout.text.substr(start, std::min(length, platform::kMaxEditLineLength));
}

std::u16string WindowModel::className(WindowHandle window) const
{
    const Window* found = find(window);
    return found != nullptr ? found->layout.className.substr(0, platform::kMaxClassNameLength) : std::u16string();
}

platform::Rect WindowModel::rect(WindowHandle window) const
{
    const Window* found = find(window);
    return found != nullptr ? found->screenRect : platform::Rect();
}

std::int32_t WindowModel::controlId(WindowHandle window) const
{
    const Window* found = find(window);
    return found != nullptr ? found->layout.controlId : 0;
}

WindowHandle WindowModel::owner(WindowHandle window) const
{
    const Window* found = find(window);
    return found != nullptr ? found->layout.owner : 0;
}

WindowHandle WindowModel::parent(WindowHandle window) const
{
    const Window* found = find(window);
    return found != nullptr ? found->layout.parent : 0;
}

bool WindowModel::isVisible(WindowHandle window) const
{
    const Window* found = find(window);
    if (found == nullptr || !found->layout.visible) {
        return false;
    }
    // The system hides owned windows while their owner is minimised.
    if (found->layout.owner != 0 && isMinimized(found->layout.owner)) {
        return false;
    }
    // The walk up the parents means that hiding a window hides its controls without touching their
    // own flags, so they reappear as they were when it is shown again. A window that is itself
    // minimised still counts as visible.
    return found->layout.parent == 0 || isVisible(found->layout.parent);
}

bool WindowModel::isMinimized(WindowHandle window) const
{
    const Window* found = find(window);
    return found != nullptr && found->minimized;
}

bool WindowModel::show(WindowHandle window, platform::ShowMode mode)
{
    Window* found = find(window);
    if (found == nullptr) {
        return false;
    }
    // This is the window's own flag, not the result of isVisible: a shown control inside a hidden
    // parent reports true.
    const bool wasVisible = found->layout.visible;
    using platform::ShowMode;
    switch (mode) {
    case ShowMode::Hide:
        found->layout.visible = false;
        break;
    // Show leaves the minimised state alone; ShowNormal and Restore clear it.
    case ShowMode::Show:
        found->layout.visible = true;
        break;
    case ShowMode::ShowNormal:
    case ShowMode::Restore:
        found->layout.visible = true;
        found->minimized = false;
        break;
    case ShowMode::ShowMinimizedNoActivate:
    case ShowMode::Minimize:
        found->layout.visible = true;
        found->minimized = true;
        break;
    }
    if (fObserver != nullptr) {
        fObserver->shown(window, mode);
    }
    return wasVisible;
}

const std::vector<std::u16string>& WindowModel::items(WindowHandle window) const
{
    // The result is a reference, so an unknown window needs an empty list that outlives the call.
    // For a known window it refers to the stored list and must not be used after the window is
    // destroyed.
    static const std::vector<std::u16string> none;
    const Window* found = find(window);
    return found != nullptr ? found->items : none;
}

void WindowModel::setItems(WindowHandle window, std::vector<std::u16string> items)
{
    if (Window* found = find(window)) {
        found->items = std::move(items);
        if (fObserver != nullptr) {
            fObserver->itemsChanged(window);
        }
    }
}

void WindowModel::setHandler(WindowHandle window, MessageHandler handler)
{
    if (Window* found = find(window)) {
        found->handler = std::move(handler);
    }
}

bool WindowModel::deliver(WindowHandle window, const WindowMessage& message)
{
    Window* found = find(window);
    if (found == nullptr) {
        return false;
    }
    if (message.kind == WindowMessage::Kind::SystemCommand && message.command == platform::SystemCommand::Restore) {
        found->minimized = false;
    }
    // The handler may destroy windows, this one included: call a copy.
    const MessageHandler handler = found->handler;
    // After the handler has run, found may point to a destroyed window and must not be used. The
    // result tells only that the window existed, whether or not it had a handler.
    if (handler) {
        handler(message);
    }
    return true;
}

const WindowModel::Window* WindowModel::find(WindowHandle window) const
{
    const auto it = fWindows.find(window);
    return it != fWindows.end() ? &it->second : nullptr;
}

WindowModel::Window* WindowModel::find(WindowHandle window)
{
    // Map entries do not move when others are added or removed, so the pointer holds until this
    // window itself is erased. destroy relies on that while it removes the children.
    const auto it = fWindows.find(window);
    return it != fWindows.end() ? &it->second : nullptr;
}

} // namespace simulator
