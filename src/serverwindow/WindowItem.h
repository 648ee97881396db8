#pragma once

#include "serverwindow/ControlItem.h"
#include "serverwindow/ItemAt.h"

#include "platform/WindowTypes.h"

#include <QString>

#include <span>
#include <vector>

// One top-level window of a process with all its descendant controls, in enumeration order.
class TWindowItem
{
public:
    TWindowItem(platform::WindowHandle newHandle, QString newTitle, QString newItemClass, platform::Rect newRect)
        : fHandle(newHandle), fTitle(std::move(newTitle)), fItemClass(std::move(newItemClass)), fRect(newRect)
    {
    }

    platform::WindowHandle Handle() const { return fHandle; }
    const QString& Title() const { return fTitle; }
    const QString& ItemClass() const { return fItemClass; }
    // The window's screen rectangle.
    const platform::Rect& Rect() const { return fRect; }

    int ControlsCount() const { return static_cast<int>(fControls.size()); }
    void AddControl(TControlItem control) { fControls.push_back(std::move(control)); }
    // Nothing when the index is outside the list.
    const TControlItem* GetControl(int index) const
    {
        return itemAt(fControls, index);
    }
    std::span<const TControlItem> Controls() const { return fControls; }

private:
    platform::WindowHandle fHandle;
    QString fTitle;
    QString fItemClass;
    platform::Rect fRect;
    std::vector<TControlItem> fControls;
};
