#include "simulator/server/ServerWindow.h"

namespace simulator {

using platform::Rect;
using platform::WindowHandle;

namespace {

// Where the server puts its window on the screen.
constexpr std::int32_t kScreenLeft = 120;
constexpr std::int32_t kScreenTop = 80;

Rect rectAt(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    return Rect{left, top, left + width, top + height};
}

} // namespace

ServerWindow::ServerWindow(WindowModel& model, std::u16string title, bool minimized, Callbacks callbacks)
    : fModel(model), fCallbacks(std::move(callbacks))
{
    WindowLayout main;
    main.className = u"TDedicatedForm";
    main.text = std::move(title);
    main.rect = rectAt(kScreenLeft, kScreenTop, kWidth, kHeight);
    fMain = fModel.create(main);
    if (minimized) {
        fModel.show(fMain, platform::ShowMode::Minimize);
    }
    fModel.setHandler(fMain, [this](const WindowMessage& message) { onMainMessage(message); });
}

void ServerWindow::addControls()
{
    if (fOutput != 0) {
        return;
    }
    // Offsets from the window's top-left corner, title bar and frame included.
    fFlightPlans = addControl(fMain, u"TspListBox", rectAt(10, 40, 480, 80), 101);
    fStatus = addControl(fMain, u"TspListBox", rectAt(520, 110, 270, 80), 102);
    fPilots = addControl(fMain, u"TspListBox", rectAt(520, 210, 270, 300), 103);
    const WindowHandle panel = addControl(fMain, u"TspSkinPanel", rectAt(5, 130, 505, 430), 104);
    fOutput = addControl(panel, u"TspSkinMemo", rectAt(5, 5, 495, 380), 105);
    fInput = addControl(panel, u"TspSkinEdit", rectAt(5, 395, 495, 24), 106);
    // The button covers (width - 100, height - 56), where the supervisor presses it.
    fButton = addControl(fMain, u"TspSkinButton", rectAt(kWidth - 150, kHeight - 70, 100, 28), 107, u"Start");
    fModel.setHandler(fInput, [this](const WindowMessage& message) { onInputMessage(message); });
}

ServerWindow::~ServerWindow()
{
    fModel.destroy(fConfirm);
    fModel.destroy(fMain);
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
    const std::u16string text = fModel.text(fOutput);
    if (fOutputLimit <= 0) {
        fModel.appendText(fOutput, text.empty() ? line : u"\r\n" + line);
        return;
    }
    std::u16string kept = text.empty() ? line : text + u"\r\n" + line;
    std::size_t lines = 1;
    for (std::size_t at = kept.find(u"\r\n"); at != std::u16string::npos; at = kept.find(u"\r\n", at + 2)) {
        ++lines;
    }
    std::size_t cut = 0;
    for (; lines > static_cast<std::size_t>(fOutputLimit); --lines) {
        cut = kept.find(u"\r\n", cut) + 2;
    }
    if (cut == 0) {
        fModel.appendText(fOutput, text.empty() ? line : u"\r\n" + line);
    } else {
        fModel.setText(fOutput, kept.substr(cut));
    }
}

void ServerWindow::setStatusLines(std::vector<std::u16string> lines)
{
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
    const std::u16string command = fModel.text(fInput);
    fModel.setText(fInput, std::u16string());
    if (!command.empty()) {
        fCallbacks.onCommand(command);
    }
}

void ServerWindow::askConfirm(const std::u16string& question, std::function<void()> onYes)
{
    closeConfirm();
    const Rect main = fModel.rect(fMain);
    WindowLayout box;
    box.className = u"TspMessageForm";
    box.text = u"Confirm";
    box.rect = rectAt(main.left + 250, main.top + 220, 320, 140);
    box.owner = fMain;
    fConfirm = fModel.create(box);
    addControl(fConfirm, u"TspSkinStdLabel", rectAt(20, 40, 280, 20), 1, question);
    addControl(fConfirm, u"TspSkinButton", rectAt(60, 95, 90, 28), 2, u"Yes");
    addControl(fConfirm, u"TspSkinButton", rectAt(170, 95, 90, 28), 3, u"No");
    fOnConfirm = std::move(onYes);
    fModel.setHandler(fConfirm, [this](const WindowMessage& message) { onConfirmMessage(message); });
}

void ServerWindow::onConfirmMessage(const WindowMessage& message)
{
    if (message.kind == WindowMessage::Kind::KeyDownEnter) {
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

void ServerWindow::closeConfirm()
{
    if (fConfirm != 0) {
        fModel.destroy(fConfirm);
        fConfirm = 0;
        fOnConfirm = nullptr;
    }
}

} // namespace simulator
