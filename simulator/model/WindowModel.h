#pragma once

#include "simulator/model/WindowMessage.h"
#include "simulator/model/WindowModelObserver.h"

#include "platform/WindowTypes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace simulator {

// What a new window looks like. The rectangle is given relative to the parent's top-left corner (to the
// screen for a top-level window).
struct WindowLayout
{
    std::u16string className;
    std::u16string text;
    platform::Rect rect;
    platform::WindowHandle parent = 0;
    platform::WindowHandle owner = 0;
    std::int32_t controlId = 0;
    bool visible = true;
};

// The windows of one simulated process: classes, texts, rectangles, list items and the tree of
// controls. It knows nothing of how it is served (socket, in-process fake or real Win32 windows).
class WindowModel
{
public:
    using MessageHandler = std::function<void(const WindowMessage&)>;

    WindowModel(platform::ProcessId process, platform::ThreadId uiThread);

    platform::ProcessId process() const { return fProcess; }
    platform::ThreadId uiThread() const { return fUiThread; }

    // The observer (not owned) hears of every change from now on; nullptr for none.
    void setObserver(WindowModelObserver* observer) { fObserver = observer; }

    // 0 when the process has no free window slot left.
    platform::WindowHandle create(const WindowLayout& layout);
    // Destroys the window with all its descendants.
    void destroy(platform::WindowHandle window);
    bool exists(platform::WindowHandle window) const;

    std::vector<platform::WindowHandle> topLevelWindows(platform::ThreadId thread) const;
    std::vector<platform::WindowHandle> descendants(platform::WindowHandle window) const;

    std::u16string text(platform::WindowHandle window) const;
    // The text as a buffer of bufferSize characters receives it: at most bufferSize - 1 of them.
    std::u16string text(platform::WindowHandle window, std::size_t bufferSize) const;
    void setText(platform::WindowHandle window, const std::u16string& text);
    void appendText(platform::WindowHandle window, const std::u16string& text);
    // Removes the first count characters, as a box that drops its oldest lines does.
    void eraseLeadingText(platform::WindowHandle window, std::size_t count);
    // The text's lines as an edit box numbers them: CR LF, CR or LF end a line, a text that ends with a
    // line end has an empty last line, and an empty text has one empty line. 0 lines for no window.
    int lineCount(platform::WindowHandle window) const;
    // The line without its end, cut at kMaxEditLineLength; empty for a line the text does not have.
    std::u16string line(platform::WindowHandle window, int index) const;
    // Cut at kMaxClassNameLength characters, as the class-name query of the system does.
    std::u16string className(platform::WindowHandle window) const;
    platform::Rect rect(platform::WindowHandle window) const;
    std::int32_t controlId(platform::WindowHandle window) const;
    platform::WindowHandle owner(platform::WindowHandle window) const;
    // 0 for a top-level window.
    platform::WindowHandle parent(platform::WindowHandle window) const;
    bool isVisible(platform::WindowHandle window) const;
    bool isMinimized(platform::WindowHandle window) const;
    // True when the window was visible before.
    bool show(platform::WindowHandle window, platform::ShowMode mode);

    const std::vector<std::u16string>& items(platform::WindowHandle window) const;
    void setItems(platform::WindowHandle window, std::vector<std::u16string> items);

    // The handler receives every message delivered to the window.
    void setHandler(platform::WindowHandle window, MessageHandler handler);
    // False when the window does not exist. A restore command un-minimises before the handler runs.
    bool deliver(platform::WindowHandle window, const WindowMessage& message);

private:
    struct Window
    {
        WindowLayout layout;
        platform::Rect screenRect;
        bool minimized = false;
        std::vector<std::u16string> items;
        std::vector<platform::WindowHandle> children;
        MessageHandler handler;
        // Where each line of the text begins and how long it is; rebuilt when the text is replaced,
        // extended when it grows, so that reading lines stays cheap for a long output.
        mutable std::vector<std::pair<std::size_t, std::size_t>> lines;
        mutable bool linesKnown = false;
    };

    // The line spans of the window's text, brought up to date.
    static const std::vector<std::pair<std::size_t, std::size_t>>& linesOf(const Window& window);

    const Window* find(platform::WindowHandle window) const;
    Window* find(platform::WindowHandle window);
    std::uint32_t freeSlot();
    void collectDescendants(platform::WindowHandle window, std::vector<platform::WindowHandle>& out) const;

    platform::ProcessId fProcess;
    platform::ThreadId fUiThread;
    WindowModelObserver* fObserver = nullptr;
    std::uint32_t fNextSlot = 1;
    std::map<platform::WindowHandle, Window> fWindows;
    // Top-level windows in creation order.
    std::vector<platform::WindowHandle> fTopLevel;
};

} // namespace simulator
