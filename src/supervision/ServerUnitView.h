#pragma once

#include "core/DateTime.h"

#include <QString>

#include <array>

class TListBoxView;
class TMemoView;

// How a mode label of the start or stop row is drawn.
enum class TModeLabelColour
{
    Navy,
    Green,
    Red,
    Black,
    WindowText,
};

// One row of start or stop time: the mode label, the date and time fields and the confirm button.
struct TTimeRowDisplay
{
    QString Mode;
    TDateTime Moment;           // the date field's date with the time field's time of day
    bool FieldsEnabled = false; // being edited
    bool ButtonVisible = false;
    int ButtonPicture = 1;      // 1: confirmed (armed), 2: being edited
    int ModePicture = 0;        // start: 3 armed, 4 not; stop: 0 don't stop, 1 try, 2 force
    TModeLabelColour Colour = TModeLabelColour::Navy;
    bool Clickable = true;      // hand cursor and underlined; the "no" cursor otherwise

    bool operator==(const TTimeRowDisplay&) const = default;
};

// Everything a supervision unit shows besides its memos and list boxes, as plain values: the view
// draws it, tests compare it.
struct TServerUnitDisplay
{
    QString GameTime;
    QString ServerStatus;
    QString JoinTime;
    QString JoinLabel;
    QString Leader;
    QString TaskDistance;
    QString DistanceFlown;
    QString EstimatedTime;
    QString UserCount;
    // Status bar: 0 status, 1 server version, 2 time base, 3 status detail, 4 UTC clock.
    std::array<QString, 5> StatusPanels;
    bool ListsEnabled = false;
    bool SendLineEnabled = false;
    TTimeRowDisplay StartRow;
    TTimeRowDisplay StopRow;

    bool operator==(const TServerUnitDisplay&) const = default;
};

// What a supervision unit's panel shows. A unit without a panel (a headless run, a test) has none.
class TServerUnitView
{
public:
    virtual ~TServerUnitView() = default;

    // Called after a change, at most once per supervision cycle.
    virtual void ShowDisplay(const TServerUnitDisplay& display) = 0;
    // The status memo and the server-output memo; they must live as long as the unit.
    virtual TMemoView& StatusMemo() = 0;
    virtual TMemoView& ServerOutputMemo() = 0;
    // The pilot and flight-plan list boxes; they must live as long as the unit.
    virtual TListBoxView& PilotList() = 0;
    virtual TListBoxView& FlightPlanList() = 0;
    // Height of the upper panel (above the memos), in pixels.
    virtual int UpperPanelHeight() const = 0;
    virtual void SetUpperPanelHeight(int height) = 0;
};
