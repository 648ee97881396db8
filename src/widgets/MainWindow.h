#pragma once

#include "orchestration/MainView.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class TCommandActions;
class TMainController;
class TServerPanel;
class TWindowPositionKeeper;
class TfrmScheduler;
class TfrmFPLEditor;

// The program's main window: a thin view on the main controller. The first tab "Common Stuff" shows
// the program log and the line that sends a text to every server; every supervision unit has a tab with
// its panel. Menus, toolbar buttons, the tray and the settings dialog come with their own classes.
class TfrmMain final : public QMainWindow, public TMainView
{
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    void SetController(TMainController* controller);
    // Takes the stored placement from the settings file of the controller's data folder.
    void KeepPosition();

    void AppendLogLine(const QString& line) override;
    TServerUnitView* AddServerTab(int page, const QString& caption) override;
    void ServerTabReady(int page, TframeServer& unit) override;
    void RemoveServerTab(int page) override;
    void SetServerTabCaption(int page, const QString& caption) override;
    void ServerStatusChanged(int page, int status) override;
    void BringToFront() override;
    void ServerMenusChanged() override;
    void CommandStatesChanged() override;
    void ShutdownLabelChanged() override;
    void ShowMessage(const QString& caption, const QString& text) override;
    // Opens the flight plan editor, or brings the open one to the front: one at a time, so that two
    // editors never save over each other. With a file (a flight plan or a flight-plan list) the editor
    // opens it, asking first about unsaved changes.
    void OpenFlightPlanEditor(const QString& fileName) override;

    // The size the window opens at on its first start, before the operator placed it.
    static constexpr QSize kFirstSize{1280, 800};
    // The main status bar: the status of the server on the active tab.
    QString StatusText() const;

    QTabWidget* Pages() const { return pgcMain; }
    QPlainTextEdit* ProgramLog() const { return mmoMain; }
    TServerPanel* Panel(int page) const;

    QLineEdit* SendLine() const { return edText; }
    QPushButton* SendButton() const { return btnSendMessage; }
    TCommandActions* Commands() const { return fCommandActions; }
    // Opens the scheduler window, or brings the open one to the front: one at a time.
    void OpenScheduler();
    // The open scheduler window; none while it is closed.
    TfrmScheduler* SchedulerWindow() const;
    // The open flight plan editor; none while it is closed.
    TfrmFPLEditor* FlightplanEditorWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateCommonTab();
    void SendLineText();
    void EnableSendLine();
    void ShowActiveServerStatus();

    TMainController* fController = nullptr;
    std::unique_ptr<TWindowPositionKeeper> fWindowsPosition;
    QToolBar* tbMain;
    QTabWidget* pgcMain;
    QPlainTextEdit* mmoMain;
    QLineEdit* edText;
    QPushButton* btnSendMessage;
    QLabel* lblSendLine;
    QLabel* lblStatus;
    TCommandActions* fCommandActions;
    // A top-level window of its own that deletes itself when closed.
    QPointer<TfrmScheduler> fScheduler;
    QPointer<TfrmFPLEditor> fFPLEditor;
};
