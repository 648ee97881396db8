#pragma once

#include "supervision/MenuEntryState.h"

#include <functional>

class TFileDialogs;
class TListBoxView;
class TframeServer;

struct TFlightPlanMenuStates
{
    TMenuEntryState Starttask;
    TMenuEntryState Addflightplan;
    TMenuEntryState Deleteflightplan;
    TMenuEntryState Moveup;
    TMenuEntryState Movedown;
    TMenuEntryState Loadlist;
    TMenuEntryState Savelist;
    TMenuEntryState Clearlist;
    bool ResetSeparatorVisible = false;
    TMenuEntryState ResetRunOnlyOnce;
    TMenuEntryState TaskProperties;

    bool operator==(const TFlightPlanMenuStates&) const = default;
};

// The flight-plan list's context menu of a supervision unit: start or stop the selected task, edit,
// load and save the list, let a run-once flight plan run again, open the flight plan editor. The menu
// acts on the selected line; the panel selects the line under the pointer before the menu opens.
class TFlightPlanMenu
{
public:
    static inline const QString kStartTask = QStringLiteral("Start task");
    static inline const QString kStopTask = QStringLiteral("Stop task");
    static inline const QString kAddFlightplan = QStringLiteral("Add flightplan");
    static inline const QString kDeleteFlightplan = QStringLiteral("Delete flightplan");
    static inline const QString kMoveUp = QStringLiteral("Move up");
    static inline const QString kMoveDown = QStringLiteral("Move down");
    static inline const QString kLoadList = QStringLiteral("Load list");
    static inline const QString kSaveList = QStringLiteral("Save list");
    static inline const QString kClearList = QStringLiteral("Clear list");
    static inline const QString kResetRunOnlyOnce = QStringLiteral("Reset \"Run only once\"");
    static inline const QString kProperties = QStringLiteral("Properties");
    static inline const QString kFlightPlanFilter = QStringLiteral("Flightplan (*.fpl);;All Files (*.*)");
    static inline const QString kListFilter = QStringLiteral("Flightplalist (*.sfl);;All Files (*.*)");

    // lines: the list box the unit's task list shows its flight plans in. openEditor: opens the flight
    // plan editor on a flight plan file, without waiting for it.
    TFlightPlanMenu(TframeServer& unit, TListBoxView& lines, TFileDialogs& files,
                    std::function<void(const QString& path)> openEditor);

    // The entries as the menu opens.
    const TFlightPlanMenuStates& pmFlightPlanPopup();
    const TFlightPlanMenuStates& States() const { return fStates; }

    void mniStarttaskClick();
    void Addflightplan1Click();
    void Deleteflightplan1Click();
    void Moveup1Click();
    void Movedown1Click();
    void mniLoadlistClick();
    void mniSavelistClick();
    void mniClearlistClick();
    void mniResetRunOnlyOnceClick();
    void mniTaskPropertiesClick();

    // The file name a list is saved under: ".sfl" is added unless the name already ends so.
    static QString ListFileName(const QString& chosen);

private:
    void SwitchStarttaskMenuEntry();
    int Selected() const;
    QString FlightPlanFolder() const;

    TframeServer& fUnit;
    TListBoxView& fLines;
    TFileDialogs& fFiles;
    std::function<void(const QString&)> fOpenEditor;
    TFlightPlanMenuStates fStates;
};
