#pragma once

#include "orchestration/SettingsEditor.h"
#include "widgets/settings/SettingsBinder.h"

#include <functional>
#include <vector>

class TfrmSettings;

// What the page builders of the settings dialog share: the rules, the binder of the whole settings,
// the binder of the selected server, and the dialog for its hooks and selections. A page registers how
// its controls follow the enabling and how its lists are shown again after the lists changed.
struct TSettingsPageContext
{
    TSettingsEditor& Editor;
    TSettingsBinder& Binder;
    TSettingsBinder& ServerBinder;
    TfrmSettings& Dialog;
    std::vector<std::function<void(const TSettingsEnabling&)>>& Enablers;
    std::vector<std::function<void()>>& Refreshers;

    TConfiguration& Config() { return Editor.Config(); }
    // The selected server; only bound while one is selected.
    TDedicatedServerConfig& Server();
};
