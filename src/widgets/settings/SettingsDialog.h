#pragma once

#include "orchestration/SettingsEditor.h"
#include "widgets/settings/SettingsPageContext.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QStackedWidget;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TMainController;
class TPendrelConfigFile;
class TPortHelper;
class TUserQuestions;

enum class TSettingsPage
{
    Program,
    Servers,
    Server,
    Flightplan,
    Logfile,
    EmailServer,
    Filename,
    AutomaticText,
    BadWords,
    Kicking,
    Closing,
    Scheduler,
    MagicFile,
    CondorClub,
    Serverlist,
    Notifications,
    StatusPage,
    Advanced,
    VariablesHelp,
};

// The answer of the online version check to "Check now!".
struct TVersionCheckOutcome
{
    enum class Kind
    {
        Newer,
        None,
        Error,
    };
    Kind Result = Kind::Error;
    QString Version;
};

// The settings dialog "Options": a tree of pages on the left, the selected page on the right. It edits
// a copy of the settings and the port pool through TSettingsEditor and shows what the editor says; only
// "Save" writes anything.
class TfrmSettings final : public QDialog
{
public:
    // questions: where the dialog's Yes/No questions go; its own message boxes when none.
    TfrmSettings(const TPendrelConfigFile& settings, const TPortHelper* ports, const QString& condorDirectory,
                 QWidget* parent = nullptr, TUserQuestions* questions = nullptr);
    ~TfrmSettings() override;

    // --- what the dialog asks outside itself; each has a plain default ---
    std::function<QString(const QString& title, const QString& start)> ChooseFolder;
    // A "CondorDedicated.exe"; empty when the operator gave up.
    std::function<QString()> ChooseServerProgram;
    // A port number; 0 or less when the operator gave up.
    std::function<int()> EnterPort;
    std::function<QString()> EnterBadWord;
    std::function<void(std::function<void(const TVersionCheckOutcome&)>)> CheckNow;
    std::function<void(const QString& title, const QString& text)> ShowMessage;

    TSettingsEditor& Editor() { return fEditor; }
    QTreeWidget* Tree() const { return tvSettings; }
    QLabel* MissingSettingsNote() const { return lblMissingSettings; }
    QPushButton* SaveButton() const { return btnSave; }
    QWidget* Page(TSettingsPage page) const;
    void ShowPage(TSettingsPage page);
    // The server's own page; the server becomes the selected one.
    void ShowServer(int server);
    // A new user starts where the settings are missing: the servers, else the flight-plan folders.
    void ShowFirstMissingSetting();

    // --- what the pages tell the dialog ---
    int SelectedServer() const { return fSelectedServer; }
    void SelectServer(int server);
    void SetSelectedPort(int row);
    void SetSelectedServerlist(int row) { fSelectedServerlist = row; }
    int SelectedServerlist() const { return fSelectedServerlist; }
    // Servers were added or removed: the tree, the lists and the pages show them again.
    void ServersChanged();
    // Applies the enabling after a change.
    void Changed();
    void Refresh();

    void accept() override;

private:
    void CreateTree();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, TSettingsPage page);
    void AddPage(TSettingsPage page, QWidget* content);
    void FillServerNodes();
    void UpdateServerNames();
    void TreeSelectionChanged();
    void SetDefaultHooks();

    std::unique_ptr<TUserQuestions> fOwnQuestions;
    TSettingsEditor fEditor;
    TSettingsBinder* fBinder;
    TSettingsBinder* fServerBinder;
    std::vector<std::function<void(const TSettingsEnabling&)>> fEnablers;
    std::vector<std::function<void()>> fRefreshers;
    std::unique_ptr<TSettingsPageContext> fContext;
    int fSelectedServer = -1;
    int fSelectedPort = -1;
    int fSelectedServerlist = -1;
    bool fChanging = false;

    QTreeWidget* tvSettings;
    // What is missing before Pendrel can supervise a server, and what to do about it; hidden when nothing is.
    QLabel* lblMissingSettings;
    QTreeWidgetItem* fServersNode = nullptr;
    QStackedWidget* fPages;
    std::vector<QWidget*> fPageWidgets;
    QPushButton* btnSave;
    QPushButton* btnCancel;
};

// Opens the dialog modally on the controller's settings and port pool; true when the settings were saved.
// While the settings are incomplete it opens where they are missing.
bool ShowSettingsDialog(TMainController& controller, QWidget* parent);
