#pragma once

namespace simulator {

// The test control channel of the simulator on Windows: a WM_COPYDATA message sent to its main window,
// with the request in dwData and its argument as UTF-16 text (a decimal number for the faults).
enum class ControlRequest : unsigned long {
    Output = 1,     // appends the text as a line to the output memo
    Status,         // adds a status line; empty text removes the added ones
    Hang,           // stops answering for that many milliseconds (0: for good)
    Crash,          // ends the program at once
    RefuseClose,    // 1: the close command does nothing
    LoadDelay,      // loading a task takes that many milliseconds
    StayOpen,       // 1: the window stays after its close was confirmed
    NoConfirm,      // 1: stopping a task shows no "Confirm" box
};

} // namespace simulator
