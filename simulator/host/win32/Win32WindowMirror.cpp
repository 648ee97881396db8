/*
 * Keeps a tree of real windows in step with the window model, in both directions. Model changes
 * arrive as observer callbacks and become Win32 calls; messages to the real windows run through
 * windowProc into handleMessage, which translates those the model cares about and leaves the rest
 * to the underlying control. Two maps, from model handle to real window and back, are filled and
 * emptied together, and a window missing from them gets only its base procedure's behaviour.
 * Windows delivers messages to the thread that created a window, so the model changes that create
 * windows and the pumping belong on one thread.
 */
#include "simulator/host/win32/Win32WindowMirror.h"

#include "platform/win32/Win32Conversions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>

namespace simulator {

using platform::WindowHandle;
using Base = Win32WindowMirror::Base;

namespace {

// How the server's classes look as real windows. Styles add to WS_CHILD for controls.
struct ClassLook
{
    const char16_t* name;
    Base base;
    DWORD style;
};

// Looked up by exact class name in lookOf; a class without an entry gets the plain fallback there.
constexpr std::array kClassLooks{
    ClassLook{u"TDedicatedForm", Base::Own, WS_OVERLAPPEDWINDOW},
    ClassLook{u"TspMessageForm", Base::Own, WS_POPUP | WS_CAPTION | WS_SYSMENU},
    // Lines are not wrapped: wrapping a very long line costs the edit control seconds.
    ClassLook{u"TspSkinMemo", Base::Edit,
              WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY},
    ClassLook{u"TspSkinEdit", Base::Edit, WS_BORDER | ES_AUTOHSCROLL},
    ClassLook{u"TspListBox", Base::ListBox, WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
    ClassLook{u"TspSkinButton", Base::Button, BS_PUSHBUTTON},
    ClassLook{u"TspSkinStdLabel", Base::Static, 0},
};

// An unlisted class becomes a plain window of our own: a normal framed one at top level, otherwise
// a child with no extra styles.
ClassLook lookOf(const std::u16string& className, bool topLevel)
{
    for (const ClassLook& look : kClassLooks) {
        if (className == look.name) {
            return look;
        }
    }
    return ClassLook{u"", Base::Own, topLevel ? DWORD{WS_OVERLAPPEDWINDOW} : DWORD{0}};
}

// Window procedures are free functions with no room for an object pointer. While this is null,
// messages go straight to the base procedures.
Win32WindowMirror* gMirror = nullptr;
// Indexed by Base, so the size must match that enum. registerClass replaces an entry with the
// system control's procedure; the one for Own stays DefWindowProcW.
std::array<WNDPROC, 5> gBaseProcs{DefWindowProcW, DefWindowProcW, DefWindowProcW, DefWindowProcW, DefWindowProcW};

constexpr std::size_t indexOf(Base base)
{
    return static_cast<std::size_t>(base);
}

// One instance per base, so the right base procedure is known from the very first message, when
// the window is not yet in the mirror's maps.
template <Base base>
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC baseProc = gBaseProcs[indexOf(base)];
    return gMirror != nullptr ? gMirror->handleMessage(hwnd, message, wParam, lParam, baseProc)
                              : CallWindowProcW(baseProc, hwnd, message, wParam, lParam);
}

WNDPROC procFor(Base base)
{
    switch (base) {
    case Base::Own:
        return windowProc<Base::Own>;
    case Base::Edit:
        return windowProc<Base::Edit>;
    case Base::ListBox:
        return windowProc<Base::ListBox>;
    case Base::Button:
        return windowProc<Base::Button>;
    case Base::Static:
        return windowProc<Base::Static>;
    }
    return windowProc<Base::Own>;
}

const wchar_t* systemClassOf(Base base)
{
    switch (base) {
    case Base::Edit:
        return L"EDIT";
    case Base::ListBox:
        return L"LISTBOX";
    case Base::Button:
        return L"BUTTON";
    case Base::Static:
        return L"STATIC";
    case Base::Own:
        break;
    }
    return nullptr;
}

// Registers the class on first use: a superclass of the system control it is built on, so the control
// keeps all its behaviour under the server's class name.
void registerClass(const std::wstring& name, Base base)
{
    // The name alone decides: a class keeps the base it was first registered with for the life of
    // the process.
    static std::set<std::wstring> registered;
    if (!registered.insert(name).second) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // This fills in the control's own style, cursor, background and extra window bytes. The extra
    // bytes must be kept, since the system procedure stores its state in them. If the lookup
    // fails, the class is set up as a plain window.
    if (base != Base::Own && GetClassInfoExW(nullptr, systemClassOf(base), &windowClass)) {
        gBaseProcs[indexOf(base)] = windowClass.lpfnWndProc;
        windowClass.style &= ~UINT{CS_GLOBALCLASS};
    } else {
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    }
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procFor(base);
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass);
}

std::optional<WindowMessage> modelMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The signed cast keeps positions left of or above the client area negative: a low word of
    // 0xFFFB becomes -5, not 65531. The values mean something only for the mouse messages below.
    const auto x = static_cast<std::int16_t>(LOWORD(lParam));
    const auto y = static_cast<std::int16_t>(HIWORD(lParam));
    switch (message) {
    case WM_MOUSEMOVE:
        return WindowMessage::mouseAt(platform::MouseMessage::Move, x, y);
    case WM_LBUTTONDOWN:
        return WindowMessage::mouseAt(platform::MouseMessage::LeftButtonDown, x, y);
    case WM_LBUTTONUP:
        return WindowMessage::mouseAt(platform::MouseMessage::LeftButtonUp, x, y);
    case WM_KEYDOWN:
        // Other keys stay untranslated and reach the control, so ordinary typing works.
        return wParam == VK_RETURN ? std::optional(WindowMessage::enter()) : std::nullopt;
    case WM_CLOSE:
        return WindowMessage::systemCommand(platform::SystemCommand::Close);
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            return WindowMessage::systemCommand(platform::SystemCommand::Close);
        }
        if ((wParam & 0xFFF0) == SC_RESTORE) {
            return WindowMessage::systemCommand(platform::SystemCommand::Restore);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

Win32WindowMirror::Win32WindowMirror(WindowModel& model, ControlHandler control)
    : fModel(model), fControl(std::move(control))
{
    // Set before observing starts, so windows created from a callback already find the mirror.
    gMirror = this;
    fModel.setObserver(this);
}

Win32WindowMirror::~Win32WindowMirror()
{
    fModel.setObserver(nullptr);
    gMirror = nullptr;
}

bool Win32WindowMirror::pumpMessages(unsigned timeoutMs)
{
    // MWMO_INPUTAVAILABLE makes the wait return for input that is already queued but was seen
    // earlier; without it such input would sit until something new arrived. Messages sent from
    // other threads also end the wait, and PeekMessageW dispatches those itself without returning
    // them.
    MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

POINT Win32WindowMirror::positionInParent(WindowHandle window, HWND parent) const
{
    // The model places controls from the parent's outer corner; Windows from its client area.
    const platform::Rect own = fModel.rect(window);
    const platform::Rect outer = fModel.rect(fModel.parent(window));
    POINT client{0, 0};
    ClientToScreen(parent, &client);
    RECT parentRect{};
    GetWindowRect(parent, &parentRect);
    // Subtracts the frame: with the parent's outer corner at (100, 100), its client area starting
    // at (108, 131) and a control at (110, 140), the result is (10 - 8, 40 - 31) = (2, 9).
    return POINT{own.left - outer.left - (client.x - parentRect.left), own.top - outer.top - (client.y - parentRect.top)};
}

HWND Win32WindowMirror::create(WindowHandle window, const std::wstring& className, Base base)
{
    const bool topLevel = fModel.parent(window) == 0;
    const ClassLook look = lookOf(fModel.className(window), topLevel);
    const std::wstring text = platform::toWide(fModel.text(window));
    const platform::Rect rect = fModel.rect(window);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (topLevel) {
        // An owner that has no real window is left out, and the window is created unowned. No
        // WS_VISIBLE is given here, because windowCreated shows top-level windows once they are in
        // the maps.
        const auto owner = fReal.find(fModel.owner(window));
        return CreateWindowExW(0, className.c_str(), text.c_str(), look.style, rect.left, rect.top, rect.width(),
                               rect.height(), owner != fReal.end() ? owner->second.hwnd : nullptr, nullptr, instance,
                               nullptr);
    }
    // A parent must be mirrored before its children; otherwise the child gets no real window.
    const auto parent = fReal.find(fModel.parent(window));
    if (parent == fReal.end()) {
        return nullptr;
    }
    const POINT at = positionInParent(window, parent->second.hwnd);
    // Children get their visibility at creation, since windowCreated calls ShowWindow only for
    // top-level windows.
    const DWORD visible = fModel.isVisible(window) ? DWORD{WS_VISIBLE} : DWORD{0};
    // For a child window the menu parameter carries the control id.
    const auto id = reinterpret_cast<HMENU>(static_cast<std::intptr_t>(fModel.controlId(window)));
    const HWND hwnd = CreateWindowExW(0, className.c_str(), text.c_str(), WS_CHILD | visible | look.style, at.x, at.y,
                                      rect.width(), rect.height(), parent->second.hwnd, id, instance, nullptr);
    if (hwnd != nullptr && base == Base::Edit) {
        // As large as the system allows, like the server's own memo.
        SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
    }
    return hwnd;
}

void Win32WindowMirror::windowCreated(WindowHandle window)
{
    const std::wstring className = platform::toWide(fModel.className(window));
    const Base base = lookOf(fModel.className(window), fModel.parent(window) == 0).base;
    registerClass(className, base);
    const HWND hwnd = create(window, className, base);
    // A window that could not be created stays out of the maps, and the later callbacks for it do
    // nothing.
    if (hwnd == nullptr) {
        return;
    }
    // Messages sent during CreateWindowExW came before these entries and so went to the base
    // procedure alone.
    fReal[window] = RealWindow{hwnd, base};
    fModelOf[hwnd] = window;
    if (fModel.parent(window) == 0 && fModel.isVisible(window)) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
    }
}

void Win32WindowMirror::windowDestroyed(WindowHandle window)
{
    const auto found = fReal.find(window);
    if (found == fReal.end()) {
        return;
    }
    const HWND hwnd = found->second.hwnd;
    // The entries go first, because DestroyWindow sends its messages before it returns, and those
    // must no longer reach the model as input for this window.
    fModelOf.erase(hwnd);
    fReal.erase(found);
    DestroyWindow(hwnd);
}

void Win32WindowMirror::textChanged(WindowHandle window)
{
    const auto found = fReal.find(window);
    // While takeTypedText copies from this box, the box already holds the text, so writing it back
    // is skipped.
    if (found == fReal.end() || window == fTakingTextOf) {
        return;
    }
    const HWND hwnd = found->second.hwnd;
    SetWindowTextW(hwnd, platform::toWide(fModel.text(window)).c_str());
    if (found->second.base == Base::Edit) {
        // Keep the newest output line in view.
        SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
    }
}

void Win32WindowMirror::itemsChanged(WindowHandle window)
{
    const auto found = fReal.find(window);
    if (found == fReal.end() || found->second.base != Base::ListBox) {
        return;
    }
    const HWND hwnd = found->second.hwnd;
    // The callback does not say which item changed, so the whole list is refilled, which also
    // drops the selection. The list box style has no sorting, so adding in turn keeps the model's
    // order.
    SendMessageW(hwnd, LB_RESETCONTENT, 0, 0);
    for (const std::u16string& item : fModel.items(window)) {
        const std::wstring text = platform::toWide(item);
        SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void Win32WindowMirror::shown(WindowHandle window, platform::ShowMode mode)
{
    const auto found = fReal.find(window);
    if (found != fReal.end()) {
        // ShowWindow sends any WM_SIZE before it returns, so minimising from the model also runs
        // followOwner.
        ShowWindow(found->second.hwnd, platform::toShowCommand(mode));
    }
}

void Win32WindowMirror::takeTypedText(WindowHandle window, HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    // One extra character leaves room for the terminating zero; the count GetWindowTextW returns
    // excludes it, so an empty box gives an empty string.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    fTakingTextOf = window;
    fModel.setText(window, platform::fromWide(text));
    fTakingTextOf = 0;
}

bool Win32WindowMirror::deliver(HWND hwnd, const WindowMessage& message)
{
    const auto found = fModelOf.find(hwnd);
    if (found == fModelOf.end()) {
        return false;
    }
    // Copied out of the map, because the delivery below may destroy the window and erase its
    // entry.
    const WindowHandle window = found->second;
    // The text has to be in the model before the Enter is delivered, since the message itself
    // carries none.
    if (message.kind == WindowMessage::Kind::KeyDownEnter && fReal[window].base == Base::Edit) {
        // Whatever was typed or set into the real box is the command.
        takeTypedText(window, hwnd);
    }
    fModel.deliver(window, message);
    return true;
}

void Win32WindowMirror::followOwner(WindowHandle owner, WPARAM sizeType)
{
    if (sizeType == SIZE_MINIMIZED) {
        for (const auto& [window, real] : fReal) {
            // Only windows visible now are hidden and remembered, so one that was already hidden
            // does not appear when the owner is restored.
            if (fModel.owner(window) == owner && IsWindowVisible(real.hwnd)) {
                ShowWindow(real.hwnd, SW_HIDE);
                fHiddenWithOwner.emplace_back(owner, real.hwnd);
            }
        }
    } else if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) {
        // The predicate does the showing as well: it returns true for this owner's entries, which
        // are then forgotten, and leaves those of other owners. An ordinary resize also reports
        // SIZE_RESTORED and finds nothing to show.
        std::erase_if(fHiddenWithOwner, [owner](const std::pair<WindowHandle, HWND>& hidden) {
            if (hidden.first != owner) {
                return false;
            }
            // A window destroyed in the meantime is dropped from the list without being shown.
            // SW_SHOWNA shows the others without taking the focus.
            if (IsWindow(hidden.second)) {
                ShowWindow(hidden.second, SW_SHOWNA);
            }
            return true;
        });
    }
}

bool Win32WindowMirror::handleControlRequest(LPARAM copyData)
{
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(copyData);
    if (data == nullptr || !fControl) {
        return false;
    }
    const auto* text = static_cast<const char16_t*>(data->lpData);
    // The sender's memory is valid only during this message, so the text is copied. The size is in
    // bytes and no terminating zero is needed: 6 bytes make the three characters "250".
    const std::u16string argument = text != nullptr ? std::u16string(text, data->cbData / sizeof(char16_t)) : u"";
    fControl(static_cast<ControlRequest>(data->dwData), argument);
    return true;
}

LRESULT Win32WindowMirror::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC base)
{
    // Covers messages that arrive while a window is being created or destroyed.
    if (!fModelOf.contains(hwnd)) {
        return CallWindowProcW(base, hwnd, message, wParam, lParam);
    }
    if (message == WM_COPYDATA) {
        return handleControlRequest(lParam) ? TRUE : FALSE;
    }
    if (message == WM_SIZE) {
        // WM_SIZE is not translated below, so the base procedure still gets it after this.
        followOwner(fModelOf[hwnd], wParam);
    }
    if (message == WM_CHAR && wParam == VK_RETURN) {
        // Enter was handled as a key; as a character it would only beep.
        return 0;
    }
    const std::optional<WindowMessage> translated = modelMessage(message, wParam, lParam);
    if (!translated) {
        return CallWindowProcW(base, hwnd, message, wParam, lParam);
    }
    const bool restore = translated->kind == WindowMessage::Kind::SystemCommand &&
                         translated->command == platform::SystemCommand::Restore;
    if (restore) {
        // The system restores the window; the model then hears of it.
        CallWindowProcW(base, hwnd, message, wParam, lParam);
    }
    // This can run model code that destroys the window, so the map is asked again before hwnd is
    // used further.
    deliver(hwnd, *translated);
    // Closing is the model's decision, and Enter belongs to the server, not to the control.
    const bool consumed = restore || translated->kind != WindowMessage::Kind::Mouse;
    // A close command passed on would make DefWindowProcW send WM_CLOSE, and WM_CLOSE passed on
    // would destroy the window whatever the model decided. Mouse messages do go on, so that a
    // button is drawn pressed and an edit box places its caret, unless the delivery removed the
    // window.
    if (consumed || !fModelOf.contains(hwnd)) {
        return 0;
    }
    return CallWindowProcW(base, hwnd, message, wParam, lParam);
}

} // namespace simulator
