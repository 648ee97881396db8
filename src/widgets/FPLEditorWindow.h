#pragma once

#include "orchestration/FPLEditor.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class TFPLSettingsView;
class TWindowPositionKeeper;

// The flight plan editor: a flight plan's own settings and flight-plan lists, each on a page of its
// own, with a start page while nothing is open. A thin view on TFPLEditor: it shows the pages, hands
// the operator's input to the logic and shows its messages and questions.
class TfrmFPLEditor final : public QWidget
{
public:
    // configFile: the main settings file (the editor reads its own copy and keeps its placement there);
    // condorDirectory: the simulator's folder.
    TfrmFPLEditor(const QString& configFile, const QString& condorDirectory, TFlightPlanUsage usage = {},
                  QWidget* parent = nullptr);
    ~TfrmFPLEditor() override;

    // How the window talks to the operator: message boxes and file choosers unless a test replaces them.
    std::function<void(const QString& title, const QString& text)> ShowMessage;
    std::function<bool(const QString& title, const QString& text)> AskYesNo;
    // An empty name gives up.
    std::function<QString(const QString& title, const QString& filter, const QString& folder)> ChooseOpenFile;
    std::function<QStringList(const QString& title, const QString& filter, const QString& folder)> ChooseOpenFiles;
    std::function<QString(const QString& title, const QString& filter, const QString& proposed)> ChooseSaveFile;

    TFPLEditor& Editor() { return fEditor; }
    QStackedWidget* Pages() const { return fPages; }
    TFPLSettingsView* SettingsView() const { return fSettingsView; }
    QTreeWidget* List() const { return lvFlightplans; }

    // Opens a flight plan or a flight-plan list, after asking about unsaved changes. False when the
    // operator or the file said no; the editor then stays as it was.
    bool OpenFile(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* CreateStartPage();
    QWidget* CreateFlightPlanPage();
    QWidget* CreateListPage();
    void CreateMenu();
    QToolButton* SaveButton(const QString& name, const QString& caption, QMenu* menu);

    void ShowPage();
    void ShowState();
    void ShowList(int selectRow = -1);
    bool Report(const TEditorResult& result);
    void FinishTyping();
    // Asks about unsaved changes; false when the editor must stay as it is.
    bool LeaveFile();
    void OpenChosenFile();
    void NewList();
    void Save();
    void SaveAs();
    void SaveFlightPlanAs();
    void ExportSettings();
    void ImportSettings();
    void DeleteSettings();
    void SaveListAs();
    void DeleteList();
    void AddFlightPlans();
    void DeleteFlightPlan();
    void MoveFlightPlan(bool up);
    int SelectedRow() const;

    TFPLEditor fEditor;
    std::unique_ptr<TWindowPositionKeeper> fWindowPosition;

    QStackedWidget* fPages;
    QLabel* lblFlightplanPath;
    QLabel* lblInUse;
    TFPLSettingsView* fSettingsView;
    QToolButton* btnSaveFlightplan;
    QLabel* lblListPath;
    QTreeWidget* lvFlightplans;
    QPushButton* btnDeleteFlightplan;
    QToolButton* btnUp;
    QToolButton* btnDown;
    QToolButton* btnSaveList;
    QAction* mniSave;
    QAction* mniSaveAs;
};
