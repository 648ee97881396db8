#pragma once

#include <optional>

// Lets one waiting operation at a time run on a supervision unit, and tells the unit's own cycle to stay
// out meanwhile. An operation holds a pass for its whole run; the pass is given back when the operation
// ends, also when it is ended while waiting because its unit goes away.
//
// A coroutine handed a pass moves it into a local at once: its parameters live on until its task object
// is destroyed, while its locals end when it returns.
class TOperationGate
{
public:
    class Pass
    {
    public:
        explicit Pass(bool& busy) : fBusy(&busy) { busy = true; }
        Pass(Pass&& other) noexcept : fBusy(other.fBusy) { other.fBusy = nullptr; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass()
        {
            if (fBusy) {
                *fBusy = false;
            }
        }

    private:
        bool* fBusy;
    };

    TOperationGate() = default;
    TOperationGate(const TOperationGate&) = delete;
    TOperationGate& operator=(const TOperationGate&) = delete;

    // A pass when no operation runs; nothing while one does.
    std::optional<Pass> TryEnter()
    {
        if (fBusy) {
            return std::nullopt;
        }
        return std::optional<Pass>(std::in_place, fBusy);
    }
    bool Busy() const { return fBusy; }

private:
    bool fBusy = false;
};
