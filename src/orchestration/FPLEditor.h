#pragma once

#include "orchestration/FPLSettingsEditor.h"
#include "orchestration/FlightPlanListEditor.h"
#include "settings/PendrelConfigFile.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

enum class TFPLEditorPage
{
    Start,
    FlightPlan,
    FlightPlanList,
};

// Which files the running servers hold (TRunningFlightPlans); each answers the server's display
// name, or empty. Unset: no server holds anything.
struct TFlightPlanUsage
{
    std::function<QString(const QString& flightPlan)> ServerRunning;
    std::function<QString(const QString& listFile)> ServerOwningList;
};

// A message box of the flight plan editor.
struct TEditorMessage
{
    QString Title;
    QString Text;
    bool operator==(const TEditorMessage&) const = default;
};

// What an action of the flight plan editor came to: done or not, and what to tell the operator.
struct TEditorResult
{
    bool Done = false;
    QList<TEditorMessage> Messages;
};

// The question about unsaved changes before another file is opened or the editor closes.
struct TUnsavedQuestion
{
    enum class Kind
    {
        None,
        SaveFlightPlan,
        SaveList,
        DeleteEmptyList,
    };
    Kind Topic = Kind::None;
    QString Title;
    QString Text;
};

// The logic of the flight plan editor window: which page is shown, opening flight plans and
// flight-plan lists, the questions about unsaved changes, and saving with the checks that keep the
// running servers' files whole. It works on its own copy of the main settings, read from the settings
// file, and on its own copies of the files: nothing is written before the operator saves.
class TFPLEditor
{
public:
    static inline const QString kFlightPlanExtension = QStringLiteral(".fpl");
    static inline const QString kListExtension = QStringLiteral(".sfl");

    // settingsFolder: the folder of the main settings file; condorDirectory: the simulator's folder.
    TFPLEditor(const QString& settingsFolder, QString condorDirectory, TFlightPlanUsage usage = {});
    ~TFPLEditor();
    TFPLEditor(const TFPLEditor&) = delete;
    TFPLEditor& operator=(const TFPLEditor&) = delete;

    TFPLEditorPage Page() const;
    // The opened file: the flight plan or the list; empty on the start page.
    QString FileName() const;
    // The flight plan page's logic while it is shown, else none.
    TFPLSettingsEditor* FlightPlan() { return fFlightPlan.get(); }
    // The list page's logic while it is shown, else none.
    TFlightPlanListEditor* List() { return fList.get(); }
    const TPendrelConfigFile& MainSettings() const { return fMainSettings; }
    bool Changed() const;
    // Where the file choosers start: the first flight-plan folder of the settings that exists, else
    // the simulator's "FlightPlans" folder.
    QString StartFolder() const;
    // The line that says which running server flies the opened flight plan; empty when none does.
    QString InUseNote() const;

    // --- opening; ask about unsaved changes first ---
    // A ".fpl" opens the flight plan page, a ".sfl" the list page. A file that cannot be opened
    // leaves the editor as it was.
    TEditorResult Open(const QString& fileName);
    // A new, empty list under the name (".sfl" added when missing); written when saved.
    TEditorResult NewList(const QString& fileName);
    TUnsavedQuestion UnsavedQuestion() const;
    // The operator's answer; Done is false when a save failed and the editor must stay.
    TEditorResult AnswerUnsaved(bool yes);

    // --- the flight plan page ---
    TEditorResult SaveFlightPlan();
    TEditorResult SaveFlightPlanAs(const QString& fileName);
    TEditorResult ExportSettings(const QString& fileName);
    TEditorResult ImportSettings(const QString& fileName);
    TEditorResult DeleteSettings();

    // --- the list page ---
    TEditorResult SaveList();
    TEditorResult SaveListAs(const QString& fileName);
    // Deletes the list file and returns to the start page.
    TEditorResult DeleteList();

private:
    TEditorResult OpenFlightPlan(const QString& fileName);
    TEditorResult OpenList(const QString& fileName);
    QString ServerRunning(const QString& flightPlan) const;
    QString ServerOwningList(const QString& listFile) const;
    TEditorResult RefuseList(const QString& listFile) const;

    TPendrelConfigFile fMainSettings;
    QString fCondorDirectory;
    TFlightPlanUsage fUsage;
    std::unique_ptr<TFPLSettingsEditor> fFlightPlan;
    std::unique_ptr<TFlightPlanListEditor> fList;
};
