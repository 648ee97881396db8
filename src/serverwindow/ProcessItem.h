#pragma once

#include "serverwindow/ItemAt.h"
#include "serverwindow/WindowItem.h"

#include "platform/WindowTypes.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// One running process of a searched executable with its top-level windows, in enumeration order.
class TProcessItem
{
public:
    TProcessItem(QString newFilename, platform::ProcessId newProcID, std::uint64_t newStartTime = 0)
        : fFilename(std::move(newFilename)), fProcID(newProcID), fStartTime(newStartTime)
    {
    }

    // The lower-cased name the process matched under: its full executable path, or its bare file name
    // when the path could not be read.
    const QString& Filename() const { return fFilename; }
    platform::ProcessId ProcID() const { return fProcID; }
    // When the process started, as the system tells it: with ProcID it names this process and no later
    // one that is given the same id.
    std::uint64_t StartTime() const { return fStartTime; }

    int WindowsCount() const { return static_cast<int>(fWindows.size()); }
    void AddWindows(TWindowItem window) { fWindows.push_back(std::move(window)); }
    // Nothing when the index is outside the list.
    const TWindowItem* GetWindowItem(int index) const
    {
        return itemAt(fWindows, index);
    }
    std::span<const TWindowItem> Windows() const { return fWindows; }

private:
    QString fFilename;
    platform::ProcessId fProcID;
    std::uint64_t fStartTime;
    std::vector<TWindowItem> fWindows;
};
