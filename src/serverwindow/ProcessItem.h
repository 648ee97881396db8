#pragma once

#include "serverwindow/ItemAt.h"
#include "serverwindow/WindowItem.h"

#include "platform/WindowTypes.h"

#include <QString>

#include <span>
#include <vector>

// One running process of a searched executable with its top-level windows, in enumeration order.
class TProcessItem
{
public:
    TProcessItem(QString newFilename, platform::ProcessId newProcID)
        : fFilename(std::move(newFilename)), fProcID(newProcID)
    {
    }

    // The lower-cased name the process matched under: its full executable path, or its bare file name
    // when the path could not be read.
    const QString& Filename() const { return fFilename; }
    platform::ProcessId ProcID() const { return fProcID; }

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
    std::vector<TWindowItem> fWindows;
};
