#pragma once

#include <QString>

// The pictures of the panel's menu entries, by what they mean; the panel maps each to an icon.
enum class TMenuPicture
{
    None,
    StartTask,
    StopTask,
    KickUser,
};

// How one entry of a context menu is shown.
struct TMenuEntryState
{
    QString Caption;
    bool Enabled = false;
    bool Visible = true;
    TMenuPicture Picture = TMenuPicture::None;

    bool operator==(const TMenuEntryState&) const = default;
};
