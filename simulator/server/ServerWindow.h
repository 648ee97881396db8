#pragma once

#include "simulator/model/WindowModel.h"

#include <functional>
#include <string>
#include <vector>

namespace simulator {

// The server's main window in the window model: class "TDedicatedForm", an output memo, an input box,
// three list boxes (flight plans, status lines, pilots) and the start/stop button, laid out where the
// supervisor's window map looks for them, plus the modal "Confirm" box. The window comes bare; its
// controls follow with addControls(). It turns messages into calls of the callbacks and keeps no
// server state of its own.
class ServerWindow
{
public:
    struct Callbacks
    {
        std::function<void(const std::u16string&)> onCommand;
        std::function<void()> onStartStopButton;
        std::function<void()> onClose;
    };

    struct Shape
    {
        bool minimized = false;
        // Owned by a hidden-size application window, as a program of its framework is.
        bool withOwner = false;
        // False: the pilot list box is missing.
        bool complete = true;
    };

    static constexpr std::int32_t kWidth = 800;
    static constexpr std::int32_t kHeight = 600;

    ServerWindow(WindowModel& model, std::u16string title, Shape shape, Callbacks callbacks);
    void addControls();
    ~ServerWindow();
    ServerWindow(const ServerWindow&) = delete;
    ServerWindow& operator=(const ServerWindow&) = delete;

    platform::WindowHandle mainWindow() const { return fMain; }
    // 0 when the main window has no owner.
    platform::WindowHandle ownerWindow() const { return fOwner; }
    platform::WindowHandle outputMemo() const { return fOutput; }
    platform::WindowHandle inputBox() const { return fInput; }
    platform::WindowHandle flightPlanBox() const { return fFlightPlans; }
    platform::WindowHandle statusBox() const { return fStatus; }
    platform::WindowHandle pilotBox() const { return fPilots; }

    // The output box drops its oldest lines beyond this many; 0 or less: no limit.
    void setOutputLimit(int lines) { fOutputLimit = lines; }
    void appendOutput(const std::u16string& line);
    void setStatusLines(std::vector<std::u16string> lines);
    void setFlightPlans(std::vector<std::u16string> lines);
    void setPilots(std::vector<std::u16string> lines);
    void setButtonText(const std::u16string& text);

    // Shows the modal "Confirm" box; Enter on it calls onYes, closing it calls nothing.
    void askConfirm(const std::u16string& question, std::function<void()> onYes);
    bool confirmShowing() const { return fConfirm != 0; }

private:
    platform::WindowHandle addControl(platform::WindowHandle parent, const char16_t* className, platform::Rect rect,
                                      std::int32_t id, std::u16string text = {});
    void onMainMessage(const WindowMessage& message);
    void onInputMessage(const WindowMessage& message);
    void onConfirmMessage(const WindowMessage& message);
    void onConfirmButton(const WindowMessage& message, platform::WindowHandle button, bool yes);
    void onOwnerMessage(const WindowMessage& message);
    void closeConfirm();
    platform::Rect buttonArea() const;

    WindowModel& fModel;
    Callbacks fCallbacks;
    platform::WindowHandle fOwner = 0;
    platform::WindowHandle fMain = 0;
    platform::WindowHandle fOutput = 0;
    platform::WindowHandle fInput = 0;
    platform::WindowHandle fFlightPlans = 0;
    platform::WindowHandle fStatus = 0;
    platform::WindowHandle fPilots = 0;
    platform::WindowHandle fButton = 0;
    platform::WindowHandle fConfirm = 0;
    std::function<void()> fOnConfirm;
    bool fButtonDown = false;
    platform::WindowHandle fConfirmButtonDown = 0;
    int fOutputLimit = 0;
    bool fComplete = true;
};

} // namespace simulator
