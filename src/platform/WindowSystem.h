#pragma once

#include "platform/WindowTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the inventory records of a control, read in one go where the backend can.
struct WindowDescription
{
    WindowHandle handle = 0;
    std::int32_t controlId = 0;
    std::u16string className;
    Rect rect;
    bool operator==(const WindowDescription&) const = default;
};

// A window read whole in one go: its own description (handle 0 when it does not exist), its text and
// its descendants' descriptions in enumeration order.
struct WindowTree
{
    WindowDescription window;
    std::u16string text;
    std::vector<WindowDescription> descendants;
    bool operator==(const WindowTree&) const = default;
};

// The windows, processes and messages of the desktop, shaped after the Windows API so that the Win32
// backend passes each call straight through. Any call on a window that does not (or no longer) exist
// returns an empty or zero value; nothing here throws. The windows of a program that does not respond
// stay listed with what the system knows of them (class, rectangle, id, owner, visibility), while their
// texts and list items read empty, sent commands fail and posted messages wait until it answers again.
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // --- processes and enumeration ---
    // Every running process with its threads and executable path (empty when it cannot be read).
    virtual std::vector<ProcessEntry> processSnapshot() = 0;
    // The processes a snapshot would list whose file name (exeFile) is one of the given names, compared
    // with A to Z lower-cased, in the snapshot's order. Other processes are read only as far as their
    // names: the supervisor looks for its servers every second and at every start.
    virtual std::vector<ProcessEntry> processesNamed(const std::vector<std::u16string>& exeFiles);
    // The given processes (by id and start time, as a snapshot listed them) that still run as the same
    // process, in the given order, each as a snapshot would list it now; one that ended, or whose id
    // names a process started since, is left out. A look at known processes that costs no walk of every
    // process: the supervisor looks at its running servers every second.
    virtual std::vector<ProcessEntry> processesStillRunning(const std::vector<ProcessEntry>& known);
    // The threads of one process, as a snapshot would list them; empty when it does not run (also while
    // it waits, ended, for its parent). A look at one process that costs no snapshot of them all.
    virtual std::vector<ThreadId> processThreads(ProcessId process) = 0;
    // The top-level windows of one thread, in enumeration order.
    virtual std::vector<WindowHandle> threadWindows(ThreadId thread) = 0;
    // All descendants of a window (children, grandchildren, ...), in enumeration order.
    virtual std::vector<WindowHandle> childWindows(WindowHandle window) = 0;
    // The descendants with their control id, class name and screen rectangle, in enumeration order.
    // The same as asking each descendant in turn; a backend that pays for every call answers at once.
    virtual std::vector<WindowDescription> describeChildWindows(WindowHandle window);
    // The window's description, whole text and descendants: the same as asking isWindow, then each in
    // turn; a backend that pays for every call answers at once.
    virtual WindowTree describeWindowTree(WindowHandle window);
    virtual bool isWindow(WindowHandle window) = 0;

    // --- reading ---
    virtual std::size_t windowTextLength(WindowHandle window) = 0;
    // The text as WM_GETTEXT gives it into a buffer of bufferSize characters: at most bufferSize - 1
    // characters, the rest is cut.
    virtual std::u16string windowText(WindowHandle window, std::size_t bufferSize) = 0;
    // The whole text: length first, and the text itself only when there is one; at most
    // kMaxWindowTextLength characters.
    std::u16string windowText(WindowHandle window);
    // The class name, cut at kMaxClassNameLength characters.
    virtual std::u16string className(WindowHandle window) = 0;
    // The window's screen rectangle, frame and title bar included.
    virtual Rect windowRect(WindowHandle window) = 0;
    virtual std::int32_t controlId(WindowHandle window) = 0;
    virtual bool isWindowVisible(WindowHandle window) = 0;
    virtual bool isMinimized(WindowHandle window) = 0;
    // The owner window (GW_OWNER), 0 when it has none.
    virtual WindowHandle owner(WindowHandle window) = 0;

    // --- list boxes ---
    // The count as the list box reports it; readers bound it by kMaxListBoxItems.
    virtual int listBoxCount(WindowHandle listBox) = 0;
    // kListBoxError for an index the list box does not have.
    virtual int listBoxItemLength(WindowHandle listBox, int index) = 0;
    // At most kMaxListBoxItemLength characters: a longer item is cut, or reads as empty where the
    // system gives no way to read part of it.
    virtual std::u16string listBoxItem(WindowHandle listBox, int index) = 0;
    // The items in order, at most kMaxListBoxItems of them.
    std::vector<std::u16string> listBoxItems(WindowHandle listBox);
    // The count and the items, in one reading where the backend can; the same as asking the count and
    // then each item (a count below zero reads as 0).
    virtual ListBoxContents listBoxContents(WindowHandle listBox);

    // --- multi-line edit boxes (EM_GETLINECOUNT, EM_GETLINE) ---
    // The box's line count; 0 for a window that does not exist or does not answer.
    virtual int editLineCount(WindowHandle box) = 0;
    // One line of the box without its line end, at most kMaxEditLineLength characters; empty for a line
    // the box does not have.
    virtual std::u16string editLine(WindowHandle box, int index) = 0;
    // The line count and the lines from first to the last, in one reading where the backend can.
    // Nothing when they cannot be read as the box's own lines: the window does not answer, first lies
    // beyond the count, more than kMaxEditLinesRead lines are asked for, or the box wrapped one of them
    // onto the next line.
    virtual std::optional<EditLines> editLines(WindowHandle box, int first);

    // --- writing and messages ---
    virtual bool setWindowText(WindowHandle window, const std::u16string& text) = 0;
    // Posts a mouse message at a point given relative to the window's top-left corner.
    virtual bool postMouse(WindowHandle window, MouseMessage message, std::int32_t x, std::int32_t y) = 0;
    virtual bool postKeyDownEnter(WindowHandle window) = 0;
    virtual bool postSystemCommand(WindowHandle window, SystemCommand command) = 0;
    // Like postSystemCommand, but returns only after the window has handled the command.
    virtual bool sendSystemCommand(WindowHandle window, SystemCommand command) = 0;

    // --- showing and activating ---
    // True when the window was visible before the call (the ShowWindow result).
    virtual bool showWindow(WindowHandle window, ShowMode mode) = 0;
    virtual bool setForegroundWindow(WindowHandle window) = 0;
    virtual WindowHandle foregroundWindow() = 0;
    // Restores a minimised window and makes it the foreground window; true when it is in front afterwards.
    virtual bool bringWindowToFront(WindowHandle window);

    // --- programs ---
    // Opens a file the way the shell's "open" verb does: a program is run with the parameters in the
    // working folder, shown per showMode; a document is handed to its program. True when started.
    virtual bool openFile(const std::u16string& file, const std::u16string& parameters,
                          const std::u16string& workingFolder, ShowMode showMode) = 0;
    // Ends a program at once, as the task manager does to one that does not respond; true when it was
    // told to end.
    virtual bool terminateProcess(ProcessId process) = 0;
};

// The window system of the desktop this program runs on.
std::unique_ptr<WindowSystem> createSystemWindowSystem();

} // namespace platform
