#pragma once

#include "platform/WindowSystem.h"
#include "platform/WindowTypes.h"

#include <QString>

#include <cstdint>
#include <optional>

// One control of a top-level window, as found at the last inventory refresh.
class TControlItem
{
public:
    TControlItem(platform::WindowHandle newHandle, std::int32_t newID, QString newText, QString newItemClass,
                 platform::Rect newRect)
        : fHandle(newHandle), fID(newID), fText(std::move(newText)), fItemClass(std::move(newItemClass)),
          fRect(newRect)
    {
    }
    // The text is read from the window when it is first asked for. Nothing in the supervision reads
    // control texts through the inventory, and a server's output memo holds up to 64 KB: reading every
    // memo of every server at every refresh would be most of the refresh's work, for nothing.
    TControlItem(platform::WindowHandle newHandle, std::int32_t newID, platform::WindowSystem& windows,
                 QString newItemClass, platform::Rect newRect)
        : fHandle(newHandle), fID(newID), fWindows(&windows), fItemClass(std::move(newItemClass)), fRect(newRect)
    {
    }

    platform::WindowHandle Handle() const { return fHandle; }
    std::int32_t ID() const { return fID; }
    // The whole window text; for a memo all its lines.
    const QString& Text() const
    {
        if (!fText) {
            fText = fWindows && fHandle != 0 ? QString::fromStdU16String(fWindows->windowText(fHandle)) : QString();
        }
        return *fText;
    }
    const QString& ItemClass() const { return fItemClass; }
    // The control's screen rectangle minus its window's, edge by edge: left and top are offsets from the
    // window's top-left corner (frame and title bar included), right and bottom from its right and
    // bottom edges. Where the window sits on the screen thus does not matter.
    const platform::Rect& Rect() const { return fRect; }

private:
    platform::WindowHandle fHandle;
    std::int32_t fID;
    platform::WindowSystem* fWindows = nullptr;
    mutable std::optional<QString> fText;
    QString fItemClass;
    platform::Rect fRect;
};
