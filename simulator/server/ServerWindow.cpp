/*
 * Builds the server's windows in the window model and turns the messages they receive into
 * callbacks for the server's logic. The constructor makes only the bare form and, if asked, its
 * owner; addControls() fills the form later, and a zero handle marks what does not exist yet.
 * Output and button captions arriving before that are dropped. The "Confirm" box is modal by way
 * of its handle: while that is not zero, the form and the input field ignore their messages.
 * Closing the box, whatever the answer, clears the handle and so brings them back.
 */
#include "simulator/server/ServerWindow.h"

namespace simulator {

using platform::Rect;
using platform::WindowHandle;

namespace {

// Where the server puts its window on the screen.
constexpr std::int32_t kScreenLeft = 120;
constexpr std::int32_t kScreenTop = 80;

// Turns a position and a size into edges: (10, 40, 480, 80) gives left 10, top 40, right 490,
// bottom 120.
Rect rectAt(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    return Rect{left, top, left + width, top + height};
}

} // namespace

// The owner is created before the form, whose layout needs the owner's handle. The handlers
// capture this object, so it must stay at its address while the windows exist.
ServerWindow::ServerWindow(WindowModel& model, std::u16string title, Shape shape, Callbacks callbacks)
    : fModel(model), fCallbacks(std::move(callbacks)), fComplete(shape.complete)
{
    if (shape.withOwner) {
        // The application window: no size of its own, in the middle of where the form is.
        WindowLayout application;
        application.className = u"TApplication";
        application.text = u"CondorDedicated";
        application.rect = rectAt(kScreenLeft + kWidth / 2, kScreenTop + kHeight / 2, 0, 0);
        fOwner = fModel.create(application);
        fModel.setHandler(fOwner, [this](const WindowMessage& message) { onOwnerMessage(message); });
    }
    WindowLayout main;
    main.className = u"TDedicatedForm";
    main.text = std::move(title);
    main.rect = rectAt(kScreenLeft, kScreenTop, kWidth, kHeight);
    main.owner = fOwner;
    fMain = fModel.create(main);
    if (shape.minimized) {
        fModel.show(fMain, platform::ShowMode::Minimize);
    }
    fModel.setHandler(fMain, [this](const WindowMessage& message) { onMainMessage(message); });
}

void ServerWindow::addControls()
{
    // The output box doubles as the mark that the controls exist; without this check a second call
    // would create them all again.
    if (fOutput != 0) {
        return;
    }
    // Offsets from the window's top-left corner, title bar and frame included.
    fFlightPlans = addControl(fMain, u"TspListBox", rectAt(10, 40, 480, 80), 101);
    fStatus = addControl(fMain, u"TspListBox", rectAt(520, 110, 270, 80), 102);
    if (fComplete) {
        fPilots = addControl(fMain, u"TspListBox", rectAt(520, 210, 270, 300), 103);
    }
    const WindowHandle panel = addControl(fMain, u"TspSkinPanel", rectAt(5, 130, 505, 430), 104);
    fOutput = addControl(panel, u"TspSkinMemo", rectAt(5, 5, 495, 380), 105);
    fInput = addControl(panel, u"TspSkinEdit", rectAt(5, 395, 495, 24), 106);
    // The button covers (width - 100, height - 56), where the supervisor presses it.
    fButton = addControl(fMain, u"TspSkinButton", rectAt(kWidth - 150, kHeight - 70, 100, 28), 107, u"Start");
    fModel.setHandler(fInput, [this](const WindowMessage& message) { onInputMessage(message); });
}

ServerWindow::~ServerWindow()
{
    // Dependents go first: the box is owned by the form, and the form by the application window.
    fModel.destroy(fConfirm);
    fModel.destroy(fMain);
    fModel.destroy(fOwner);
}

WindowHandle ServerWindow::addControl(WindowHandle parent, const char16_t* className, Rect rect, std::int32_t id,
                                      std::u16string text)
{
    WindowLayout layout;
    layout.className = className;
    layout.text = std::move(text);
    layout.rect = rect;
    layout.parent = parent;
    layout.controlId = id;
    return fModel.create(layout);
}

void ServerWindow::appendOutput(const std::u16string& line)
{
    if (fOutput == 0) {
        return;
    }
    const bool empty = fModel.text(fOutput, 2).empty();
    // The line break goes in front of a line, not behind it, so none is left dangling at the end.
    // An empty line sent to an empty box leaves it empty.
    fModel.appendText(fOutput, empty ? line : u"\r\n" + line);
    // A limit of zero or less means the box keeps everything.
    if (fOutputLimit <= 0) {
        return;
    }
    // A full box drops its oldest lines, keeping the text of the others where it is.
    const std::u16string text = fModel.text(fOutput);
    std::size_t lines = 1;
    for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at + 2)) {
        ++lines;
    }
    // With a limit of 2, "a\r\nb\r\nc" counts as 3 lines; the loop runs once, cut becomes 3 and
    // "b\r\nc" remains. The search cannot fail, because the limit is at least 1 and there is one
    // break fewer than there are lines.
    std::size_t cut = 0;
    for (; lines > static_cast<std::size_t>(fOutputLimit); --lines) {
        cut = text.find(u"\r\n", cut) + 2;
    }
    if (cut > 0) {
        fModel.eraseLeadingText(fOutput, cut);
    }
}

void ServerWindow::setStatusLines(std::vector<std::u16string> lines)
{
    // Unchanged lines are not written again, so this can be called repeatedly without touching the
    // list.
    if (fModel.items(fStatus) != lines) {
        fModel.setItems(fStatus, std::move(lines));
    }
}

void ServerWindow::setFlightPlans(std::vector<std::u16string> lines)
{
    fModel.setItems(fFlightPlans, std::move(lines));
}

void ServerWindow::setPilots(std::vector<std::u16string> lines)
{
    fModel.setItems(fPilots, std::move(lines));
}

void ServerWindow::setButtonText(const std::u16string& text)
{
    if (fButton != 0) {
        fModel.setText(fButton, text);
    }
}

Rect ServerWindow::buttonArea() const
{
    // Subtracting the form's corner keeps the result the same wherever the form stands on the
    // screen, which is what mouse points on the form are compared with.
    const Rect window = fModel.rect(fMain);
    const Rect button = fModel.rect(fButton);
    return Rect{button.left - window.left, button.top - window.top, button.right - window.left,
                button.bottom - window.top};
}

void ServerWindow::onMainMessage(const WindowMessage& message)
{
    // A modal box keeps its owner from reacting to anything.
    if (fConfirm != 0) {
        return;
    }
    if (message.kind == WindowMessage::Kind::SystemCommand && message.command == platform::SystemCommand::Close) {
        // Closing is only a request here: the form stays until the receiver of the callback acts
        // on it.
        fCallbacks.onClose();
        return;
    }
    if (message.kind != WindowMessage::Kind::Mouse) {
        return;
    }
    const bool onButton = fButton != 0 && buttonArea().contains(message.x, message.y);
    if (message.mouse == platform::MouseMessage::LeftButtonDown) {
        fButtonDown = onButton;
    } else if (message.mouse == platform::MouseMessage::LeftButtonUp) {
        // A click needs both the press and the release on the button. The mark is cleared before
        // the callback, so a second release without a new press does nothing.
        const bool clicked = fButtonDown && onButton;
        fButtonDown = false;
        if (clicked) {
            fCallbacks.onStartStopButton();
        }
    }
}

void ServerWindow::onInputMessage(const WindowMessage& message)
{
    if (fConfirm != 0 || message.kind != WindowMessage::Kind::KeyDownEnter) {
        return;
    }
    // The field is emptied before the command is passed on, and Enter in an empty field sends
    // nothing. While the box is open, Enter returns earlier and the typed text stays.
    const std::u16string command = fModel.text(fInput);
    fModel.setText(fInput, std::u16string());
    if (!command.empty()) {
        fCallbacks.onCommand(command);
    }
}

void ServerWindow::askConfirm(const std::u16string& question, std::function<void()> onYes)
{
    // A box that is still open is replaced, and its question counts as not accepted: its callback
    // is dropped without being run.
    closeConfirm();
    const Rect main = fModel.rect(fMain);
    WindowLayout box;
    box.className = u"TspMessageForm";
    box.text = u"Confirm";
    // Placed relative to the form's present position: with the form at (120, 80) the box spans
    // (370, 300) to (690, 440).
    box.rect = rectAt(main.left + 250, main.top + 220, 320, 140);
    box.owner = fMain;
    fConfirm = fModel.create(box);
    addControl(fConfirm, u"TspSkinStdLabel", rectAt(20, 40, 280, 20), 1, question);
    const WindowHandle yes = addControl(fConfirm, u"TspSkinButton", rectAt(60, 95, 90, 28), 2, u"Yes");
    const WindowHandle no = addControl(fConfirm, u"TspSkinButton", rectAt(170, 95, 90, 28), 3, u"No");
    fModel.setHandler(yes, [this, yes](const WindowMessage& message) { onConfirmButton(message, yes, true); });
    fModel.setHandler(no, [this, no](const WindowMessage& message) { onConfirmButton(message, no, false); });
    fOnConfirm = std::move(onYes);
    fModel.setHandler(fConfirm, [this](const WindowMessage& message) { onConfirmMessage(message); });
}

void ServerWindow::onConfirmMessage(const WindowMessage& message)
{
    if (message.kind == WindowMessage::Kind::KeyDownEnter) {
        // The callback is moved out first because closeConfirm() clears the member. It runs after
        // the box is gone, so it may ask a new question without that box being closed again here.
        const std::function<void()> onYes = std::move(fOnConfirm);
        closeConfirm();
        if (onYes) {
            onYes();
        }
    } else if (message.kind == WindowMessage::Kind::SystemCommand &&
               message.command == platform::SystemCommand::Close) {
        closeConfirm();
    }
}

void ServerWindow::onConfirmButton(const WindowMessage& message, WindowHandle button, bool yes)
{
    if (message.kind != WindowMessage::Kind::Mouse) {
        return;
    }
    // A button is pressed when the left button goes down and comes up again on it; the point is
    // relative to the button itself.
    const Rect size{0, 0, fModel.rect(button).width(), fModel.rect(button).height()};
    if (message.mouse == platform::MouseMessage::LeftButtonDown) {
        // Remembers which button took the press, so pressing "Yes" and releasing on "No" triggers
        // neither. A press outside stores zero, which matches no button.
        fConfirmButtonDown = size.contains(message.x, message.y) ? button : 0;
        return;
    }
    if (message.mouse != platform::MouseMessage::LeftButtonUp) {
        return;
    }
    const bool clicked = fConfirmButtonDown == button && size.contains(message.x, message.y);
    fConfirmButtonDown = 0;
    if (clicked && yes) {
        // "Yes" takes the same path as Enter in the box, so acceptance is handled in one place.
        onConfirmMessage(WindowMessage::enter());
    } else if (clicked) {
        closeConfirm();
    }
}

void ServerWindow::onOwnerMessage(const WindowMessage& message)
{
    // Closing the application closes its main form; restoring it (done by the model) shows the form again.
    if (message.kind == WindowMessage::Kind::SystemCommand && message.command == platform::SystemCommand::Close) {
        // Going through the form's handler keeps the modal rule: with the box open, this close
        // request is ignored too.
        onMainMessage(message);
    }
}

void ServerWindow::closeConfirm()
{
    // Does nothing without an open box, so callers need not check. Clearing the callback also
    // releases whatever it captured.
    if (fConfirm != 0) {
        fModel.destroy(fConfirm);
        fConfirm = 0;
        fOnConfirm = nullptr;
        fConfirmButtonDown = 0;
    }
}

} // namespace simulator
