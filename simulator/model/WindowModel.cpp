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
    fWindows.erase(window);
}

bool WindowModel::exists(WindowHandle window) const
{
    return find(window) != nullptr;
}

std::vector<WindowHandle> WindowModel::topLevelWindows(platform::ThreadId thread) const
{
    return thread == fUiThread ? fTopLevel : std::vector<WindowHandle>();
}

void WindowModel::collectDescendants(WindowHandle window, std::vector<WindowHandle>& out) const
{
    if (const Window* found = find(window)) {
        for (const WindowHandle child : found->children) {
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
    if (found == nullptr || bufferSize == 0) {
        return std::u16string();
    }
    return found->layout.text.substr(0, bufferSize - 1);
}

void WindowModel::setText(WindowHandle window, const std::u16string& text)
{
    if (Window* found = find(window)) {
        found->layout.text = text;
        if (fObserver != nullptr) {
            fObserver->textChanged(window);
        }
    }
}

void WindowModel::appendText(WindowHandle window, const std::u16string& text)
{
    if (Window* found = find(window)) {
        found->layout.text += text;
        if (fObserver != nullptr) {
            fObserver->textChanged(window);
        }
    }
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
    const bool wasVisible = found->layout.visible;
    using platform::ShowMode;
    switch (mode) {
    case ShowMode::Hide:
        found->layout.visible = false;
        break;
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
    const auto it = fWindows.find(window);
    return it != fWindows.end() ? &it->second : nullptr;
}

} // namespace simulator
