/*
 * Runs the options window over a settings editor that holds the working configuration. The tree
 * selects a page, and the pages' controls write into the configuration through two binders, one
 * for general fields and one for the selected server. Each stored input leads to Changed, which
 * updates the server nodes and passes fresh enabling states to the pages. Refresh works the other
 * way and reloads the controls from the configuration. Accepting calls the editor's Save, and the
 * window stays open if that fails.
 */
#include "SettingsDialog.h"

#include "orchestration/MainController.h"
#include "widgets/DialogQuestions.h"
#include "widgets/dialogs/EnterPortDialog.h"
#include "widgets/dialogs/OnlineUpdateDialog.h"
#include "widgets/dialogs/SelectDirectoryDialog.h"
#include "widgets/settings/SettingsPages.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kPageRole = Qt::UserRole;
// Holds the server's index for a node below "Dedicated Servers", -1 for an ordinary page node, and
// kAliasNode for a node that borrows the page of another.
constexpr int kServerRole = Qt::UserRole + 1;
constexpr int kAliasNode = -2;

// Makes the dialog's own questions only when the caller passes none. The result must be ready
// before fEditor is constructed, because the editor is given a reference to it, so fOwnQuestions
// has to be declared ahead of fEditor.
std::unique_ptr<TUserQuestions> OwnQuestions(QWidget* dialog, TUserQuestions* questions)
{
    return questions ? nullptr : std::make_unique<TDialogQuestions>(dialog);
}

} // namespace

// Looks the server up on each call, so bound fields follow the selection. It may be called only
// while a server is selected: a selection of -1 would be cast to a huge index.
TDedicatedServerConfig& TSettingsPageContext::Server()
{
    return Config().DedicatedServers[static_cast<std::size_t>(Dialog.SelectedServer())];
}

TfrmSettings::TfrmSettings(const TPendrelConfigFile& settings, const TPortHelper* ports,
                           const QString& condorDirectory, QWidget* parent, TUserQuestions* questions)
    : QDialog(parent), fOwnQuestions(OwnQuestions(this, questions)),
      fEditor(settings, ports, condorDirectory, questions ? *questions : *fOwnQuestions)
{
    setWindowTitle(u"Options"_s);
    SetDefaultHooks();
    // Calls the ShowMessage hook at the time of the error, so a hook replaced after construction
    // is used as well.
    auto showError = [this](const QString& title, const QString& text) { ShowMessage(title, text); };
    fBinder = new TSettingsBinder(this, [this] { Changed(); }, showError);
    // A separate binder, because its fields exist only while a server is selected; the general one
    // can be loaded at any time.
    fServerBinder = new TSettingsBinder(this, [this] { Changed(); }, showError);
    // The context passes on references to fEnablers and fRefreshers, which the pages fill while
    // they are built, so it must exist before CreateTree.
    fContext = std::make_unique<TSettingsPageContext>(
        TSettingsPageContext{fEditor, *fBinder, *fServerBinder, *this, fEnablers, fRefreshers});

    tvSettings = new QTreeWidget;
    tvSettings->setHeaderHidden(true);
    tvSettings->setItemsExpandable(false);
    tvSettings->setRootIsDecorated(false);
    tvSettings->setFixedWidth(210);
    fPages = new QStackedWidget;
    CreateTree();
    tvSettings->expandAll();
    // Connected after the tree and the pages are complete, since the handler looks up a page and
    // runs the refreshers and enablers.
    connect(tvSettings, &QTreeWidget::itemSelectionChanged, this, [this] { TreeSelectionChanged(); });

    btnSave = new QPushButton(u"&Save"_s);
    btnCancel = new QPushButton(u"&Cancel"_s);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(btnSave, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmSettings::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(tvSettings);
    body->addWidget(fPages, 1);
    lblMissingSettings = new QLabel;
    lblMissingSettings->setObjectName(u"lblMissingSettings"_s);
    lblMissingSettings->setWordWrap(true);
    lblMissingSettings->setFrameShape(QFrame::StyledPanel);
    lblMissingSettings->setMargin(6);
    lblMissingSettings->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMissingSettings);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    // Enter saves; only a button inside the dialog can be its default.
    btnSave->setDefault(true);
    // Fits a 1366 x 768 screen with its task bar; the pages scroll when they need more.
    resize(920, 640);

    // Loads the controls before the first page is selected; no server is needed for this, as the
    // server binder is then left out.
    Refresh();
    ShowPage(TSettingsPage::Program);
}

TfrmSettings::~TfrmSettings()
{
    // Hiding moves the focus, and a field left then is checked and stored: while the pages and the
    // editor still exist.
    hide();
}

// Sets the functions through which the dialog and its pages open other windows. They are
// replaceable members, so callers must go through them and not open the windows directly. A
// cancelled choice comes back as an empty string, and a cancelled port as 0.
void TfrmSettings::SetDefaultHooks()
{
    ChooseFolder = [this](const QString& title, const QString& start) {
        TfrmSelectDirectory chooser(this);
        chooser.setWindowTitle(title);
        if (!start.isEmpty()) {
            chooser.SelectPath(start);
        }
        return chooser.exec() == QDialog::Accepted ? chooser.Directory() : QString();
    };
    ChooseServerProgram = [this] {
        return QFileDialog::getOpenFileName(this, u"Please choose the Dedicated Server Directory"_s,
                                            fEditor.CondorDirectory(),
                                            u"Dedicated Condor Server (CondorDedicated.exe);;All Files (*)"_s);
    };
    EnterPort = [this] {
        TfrmEnterPort entry(0, this);
        return entry.exec() == QDialog::Accepted ? entry.Port() : 0;
    };
    EnterBadWord = [this] {
        return QInputDialog::getText(this, u"Enter a new bad word"_s, u"Word or part of it:"_s);
    };
    CheckNow = [this](std::function<void(const TVersionCheckOutcome&)> report) {
        // The window shows itself only when a newer version is published, and frees itself.
        auto* update = new TfrmOnlineUpdate(this);
        const TServiceAddresses& addresses = fEditor.Config().ServiceAddresses;
        update->ProgramURL = addresses.ProgramDownloadUrl();
        // The callbacks hold their own copy of report, because the answer may come after CheckNow
        // has returned. Both are set before StartCheck, so that an early answer finds them.
        update->OnAfterCheck = [report](bool higher, const QString& onlineVersion) {
            report({higher ? TVersionCheckOutcome::Kind::Newer : TVersionCheckOutcome::Kind::None, onlineVersion});
        };
        update->OnError = [report](const QString&) { report({TVersionCheckOutcome::Kind::Error, QString()}); };
        update->StartCheck(addresses.VersionInformationUrl());
    };
    ShowMessage = [this](const QString& title, const QString& text) {
        QMessageBox::warning(this, title, text);
    };
}

// Without a parent the node goes to the top level of the tree. The server role starts as -1, and
// the callers overwrite it for server and alias nodes.
QTreeWidgetItem* TfrmSettings::AddNode(QTreeWidgetItem* parent, const QString& caption, TSettingsPage page)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvSettings);
    item->setText(0, caption);
    item->setData(0, kPageRole, static_cast<int>(page));
    item->setData(0, kServerRole, -1);
    return item;
}

void TfrmSettings::AddPage(TSettingsPage page, QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    fPages->addWidget(scroll);
    // The vector is indexed by the number of the page and grows on demand, so pages may be added
    // in any order. Adding page 5 to a vector of 3 entries makes it 6 long, with null in the gaps.
    if (fPageWidgets.size() <= static_cast<std::size_t>(page)) {
        fPageWidgets.resize(static_cast<std::size_t>(page) + 1, nullptr);
    }
    fPageWidgets[static_cast<std::size_t>(page)] = scroll;
}

// Creates the fixed nodes first and then the page widgets. The Server page gets no node of its own
// here: FillServerNodes adds one per server, and they all share that single page.
void TfrmSettings::CreateTree()
{
    TSettingsPageContext& context = *fContext;
    AddNode(nullptr, u"Program"_s, TSettingsPage::Program);
    fServersNode = AddNode(nullptr, u"Dedicated Servers"_s, TSettingsPage::Servers);
    AddNode(nullptr, u"Flightplan"_s, TSettingsPage::Flightplan);
    QTreeWidgetItem* logfile = AddNode(nullptr, u"Logfile"_s, TSettingsPage::Logfile);
    AddNode(logfile, u"Email server"_s, TSettingsPage::EmailServer);
    AddNode(logfile, u"Filename"_s, TSettingsPage::Filename);
    QTreeWidgetItem* interacting = AddNode(nullptr, u"Condor Interacting"_s, TSettingsPage::AutomaticText);
    // Shows the page of its first child; ShowPage selects the child.
    interacting->setData(0, kServerRole, kAliasNode);
    AddNode(interacting, u"Automatic Text"_s, TSettingsPage::AutomaticText);
    AddNode(interacting, u"Bad Words"_s, TSettingsPage::BadWords);
    AddNode(interacting, u"Kicking Feature"_s, TSettingsPage::Kicking);
    AddNode(interacting, u"Closing Server"_s, TSettingsPage::Closing);
    AddNode(nullptr, u"Scheduler"_s, TSettingsPage::Scheduler);
    AddNode(nullptr, u"Magic file"_s, TSettingsPage::MagicFile);
    AddNode(nullptr, u"Condor Club"_s, TSettingsPage::CondorClub);
    AddNode(nullptr, u"Serverlist"_s, TSettingsPage::Serverlist);
    AddNode(nullptr, u"Notifications"_s, TSettingsPage::Notifications);
    AddNode(nullptr, u"Status page"_s, TSettingsPage::StatusPage);
    AddNode(nullptr, u"Advanced settings"_s, TSettingsPage::Advanced);
    AddNode(nullptr, u"Variables help"_s, TSettingsPage::VariablesHelp);

    AddPage(TSettingsPage::Program, CreateProgramPage(context));
    AddPage(TSettingsPage::Servers, CreateServersPage(context));
    AddPage(TSettingsPage::Server, CreateServerPage(context));
    AddPage(TSettingsPage::Flightplan, CreateFlightplanPage(context));
    AddPage(TSettingsPage::Logfile, CreateLogfilePage(context));
    AddPage(TSettingsPage::EmailServer, CreateEmailServerPage(context));
    AddPage(TSettingsPage::Filename, CreateFilenamePage(context));
    AddPage(TSettingsPage::AutomaticText, CreateAutomaticTextPage(context));
    AddPage(TSettingsPage::BadWords, CreateBadWordsPage(context));
    AddPage(TSettingsPage::Kicking, CreateKickingPage(context));
    AddPage(TSettingsPage::Closing, CreateClosingPage(context));
    AddPage(TSettingsPage::Scheduler, CreateSchedulerPage(context));
    AddPage(TSettingsPage::MagicFile, CreateMagicFilePage(context));
    AddPage(TSettingsPage::CondorClub, CreateCondorClubPage(context));
    AddPage(TSettingsPage::Serverlist, CreateServerlistPage(context));
    AddPage(TSettingsPage::Notifications, CreateNotificationsPage(context));
    AddPage(TSettingsPage::StatusPage, CreateStatusPagePage(context));
    AddPage(TSettingsPage::Advanced, CreateAdvancedPage(context));
    AddPage(TSettingsPage::VariablesHelp, CreateVariablesHelpPage(context));
    FillServerNodes();
}

void TfrmSettings::FillServerNodes()
{
    // takeChildren only detaches the nodes from the tree, so they have to be deleted here. This
    // can change the tree's selection, which is why ServersChanged blocks its signals.
    qDeleteAll(fServersNode->takeChildren());
    for (int i = 0; i < fEditor.ServerCount(); ++i) {
        QTreeWidgetItem* item = AddNode(fServersNode, QString(), TSettingsPage::Server);
        item->setData(0, kServerRole, i);
    }
    fServersNode->setExpanded(true);
    UpdateServerNames();
}

void TfrmSettings::UpdateServerNames()
{
    // Stops at the shorter of the two counts, because Changed can run before the nodes have been
    // rebuilt. With 3 servers and 2 nodes, only the first two are updated.
    for (int i = 0; i < fServersNode->childCount() && i < fEditor.ServerCount(); ++i) {
        QTreeWidgetItem* item = fServersNode->child(i);
        item->setText(0, fEditor.Config().DedicatedServers[static_cast<std::size_t>(i)].DisplayName);
        // A server whose folder lacks the server program is marked.
        item->setIcon(0, fEditor.ServerHasProgram(i) ? QIcon()
                                                     : style()->standardIcon(QStyle::SP_MessageBoxWarning));
    }
}

QWidget* TfrmSettings::Page(TSettingsPage page) const
{
    // at throws for a page number beyond the last one added instead of reading outside the vector.
    return fPageWidgets.at(static_cast<std::size_t>(page));
}

void TfrmSettings::ShowPage(TSettingsPage page)
{
    for (QTreeWidgetItemIterator it(tvSettings); *it; ++it) {
        // The test for -1 skips the server nodes and the alias node, so AutomaticText selects the
        // child and not "Condor Interacting", which has the same page number and comes first in
        // the tree.
        if ((*it)->data(0, kPageRole).toInt() == static_cast<int>(page) &&
            (*it)->data(0, kServerRole).toInt() == -1) {
            tvSettings->setCurrentItem(*it);
            return;
        }
    }
    // Reached for a page without an ordinary node, such as Server. The tree's selection stays as
    // it is, and no refresher runs.
    fPages->setCurrentWidget(Page(page));
}

void TfrmSettings::ShowServer(int server)
{
    if (server >= 0 && server < fServersNode->childCount()) {
        tvSettings->setCurrentItem(fServersNode->child(server));
    }
}

// Lists in the label what is still needed, and opens the page for the first gap only. If both a
// server and a flight-plan folder are missing, both texts appear but the Servers page is shown. If
// nothing is missing, the label is hidden and the current page stays.
void TfrmSettings::ShowFirstMissingSetting()
{
    bool serverOk = false;
    for (int i = 0; i < fEditor.ServerCount(); ++i) {
        serverOk = serverOk || fEditor.ServerHasProgram(i);
    }
    const QStringList& folders = fEditor.Config().FlightplanDirectories;
    // One existing folder is enough; an empty list counts as none.
    const bool plansOk =
        std::any_of(folders.begin(), folders.end(), [](const QString& folder) { return QFileInfo(folder).isDir(); });
    QStringList missing;
    if (!serverOk) {
        missing << (fEditor.CanCreateNewServer()
                        ? u"No server is set up yet: make one with \"Create a new server\" from the Condor "
                          u"installation, or choose a server's CondorDedicated.exe with \"Add existing server\"."_s
                        : u"No server is set up yet, and Pendrel cannot find the Condor installation to create "
                          u"one (so \"Create a new server\" is off): choose the CondorDedicated.exe of a server "
                          u"folder with \"Add existing server\"."_s);
    }
    if (!plansOk) {
        missing << u"No flight-plan folder exists: add the folder of your flight plans on the page "
                   u"\"Flightplan\"."_s;
    }
    lblMissingSettings->setText(missing.join(u'\n'));
    lblMissingSettings->setVisible(!missing.isEmpty());
    if (!serverOk) {
        ShowPage(TSettingsPage::Servers);
    } else if (!plansOk) {
        ShowPage(TSettingsPage::Flightplan);
    }
}

// Runs the dialog modally with its own questions, as none are passed. True means that the settings
// were saved, since accept reaches QDialog::accept only after a successful Save.
bool ShowSettingsDialog(TMainController& controller, QWidget* parent)
{
    TfrmSettings dialog(controller.Config(), controller.Ports(), controller.CondorDirectory(), parent);
    dialog.ShowFirstMissingSetting();
    return dialog.exec() == QDialog::Accepted;
}

void TfrmSettings::TreeSelectionChanged()
{
    QTreeWidgetItem* item = tvSettings->currentItem();
    if (!item) {
        return;
    }
    const auto page = static_cast<TSettingsPage>(item->data(0, kPageRole).toInt());
    const int server = item->data(0, kServerRole).toInt();
    if (page == TSettingsPage::Server) {
        // The server is switched before the refreshers run and the page appears, so both already
        // work with the new one.
        SelectServer(server);
    }
    for (const auto& refresh : fRefreshers) {
        refresh();
    }
    fPages->setCurrentWidget(Page(page));
    Changed();
}

void TfrmSettings::SelectServer(int server)
{
    if (server == fSelectedServer) {
        return;
    }
    // An index outside the list becomes -1, meaning no server: with 3 servers, 5 and -1 both give
    // -1. The server binder is then not loaded, as its fields would have no record to refer to.
    fSelectedServer = server >= 0 && server < fEditor.ServerCount() ? server : -1;
    if (fSelectedServer >= 0) {
        fServerBinder->Load();
    }
    for (const auto& refresh : fRefreshers) {
        refresh();
    }
    Changed();
}

void TfrmSettings::SetSelectedPort(int row)
{
    // The row only feeds the enabling states, so Changed is enough and nothing has to be reloaded.
    fSelectedPort = row;
    Changed();
}

void TfrmSettings::ServersChanged()
{
    // Keeps the selection inside the shortened list. With index 2 selected and 2 servers left it
    // becomes 1, and with none left it becomes -1.
    if (fSelectedServer >= fEditor.ServerCount()) {
        fSelectedServer = fEditor.ServerCount() - 1;
    }
    // Rebuilding the nodes may move the tree's selection. With its signals blocked,
    // TreeSelectionChanged does not switch the server halfway, and Refresh reloads everything once
    // at the end.
    const QSignalBlocker blocker(tvSettings);
    FillServerNodes();
    Refresh();
}

// Reloads all controls from the configuration. Loading does not call Changed through the binders,
// so it is called once at the end, after the refreshers have redrawn their lists.
void TfrmSettings::Refresh()
{
    fBinder->Load();
    if (fSelectedServer >= 0) {
        fServerBinder->Load();
    }
    for (const auto& refresh : fRefreshers) {
        refresh();
    }
    Changed();
}

void TfrmSettings::Changed()
{
    // Disabling a field that has the focus can finish its editing, and the store that follows
    // would call Changed again from within the enablers. The flag stops that recursion.
    if (fChanging) {
        return;
    }
    fChanging = true;
    fEditor.ServersChanged();
    UpdateServerNames();
    const TSettingsEnabling enabling = fEditor.Enabling(fSelectedServer, fSelectedPort, fSelectedServerlist);
    for (const auto& enable : fEnablers) {
        enable(enabling);
    }
    fChanging = false;
}

void TfrmSettings::accept()
{
    QString error;
    // A failed save returns before QDialog::accept, so the window stays open with the operator's
    // entries.
    if (!fEditor.Save(&error)) {
        ShowMessage(u"Error"_s, u"The settings cannot be saved: "_s + error);
        return;
    }
    // These errors do not keep the window open, because the settings themselves are already saved;
    // the operator is only told which server files failed.
    if (!fEditor.HostIniErrors().isEmpty()) {
        ShowMessage(u"Error"_s, u"The settings are saved, but these server files could not be written:\n"_s +
                                    fEditor.HostIniErrors().join(u'\n'));
    }
    QDialog::accept();
}
