/*
 * Builds the main window and turns its clicks, keys and tab changes into calls on the controller,
 * which reports back through the view methods. Tab 0 holds the log and the send line, so the
 * server on page n is entry n - 1 of the controller's frame list. Until SetController is called
 * there is no controller, and the handlers that need one check for it first. The flight plan
 * editor and the scheduler are separate top-level windows held by QPointer, which turns null once
 * they are gone; the destructor deletes them, so the controller must outlive this window.
 */
#include "MainWindow.h"

#include "orchestration/MainController.h"
#include "orchestration/RunningFlightPlans.h"
#include "orchestration/WorkListRunner.h"
#include "scheduler/Scheduler.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"
#include "widgets/CommandActions.h"
#include "widgets/FPLEditorWindow.h"
#include "widgets/PictureIcons.h"
#include "widgets/SchedulerWindow.h"
#include "widgets/ServerPanel.h"
#include "widgets/ServerPanelBinding.h"
#include "widgets/WindowPositionKeeper.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(u"Pendrel"_s);
    setWindowIcon(ProgramIcon());
    setMinimumSize(625, 530);
    resize(kFirstSize);
    tbMain = addToolBar(u"Toolbar"_s);
    tbMain->setObjectName(u"tbMain"_s);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(u"pgcMain"_s);
    // Needs the tab widget and the toolbar, and must itself exist before CreateCommonTab, which
    // places its shutdown row.
    fCommandActions = new TCommandActions(*this, *pgcMain, *tbMain);
    pgcMain->addTab(CreateCommonTab(), u"Common Stuff"_s);
    setCentralWidget(pgcMain);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(u"lblStatus"_s);
    statusBar()->addWidget(lblStatus, 1);
    // Connected only now that lblStatus exists: adding the first tab already changes the current
    // index, and the slot writes to that label.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this] { ShowActiveServerStatus(); });
    for (QAction* entry : {fCommandActions->SchedulerEntry(), fCommandActions->SchedulerButton()}) {
        connect(entry, &QAction::triggered, this, [this] { OpenScheduler(); });
    }
    for (QAction* entry : {fCommandActions->FlightplanEditorEntry(), fCommandActions->FlightplanEditorButton()}) {
        connect(entry, &QAction::triggered, this, [this] { OpenFlightPlanEditor({}); });
    }
}

TfrmMain::~TfrmMain()
{
    // The editor asks the controller which files its servers hold: it goes first.
    delete fFPLEditor.data();
    // The scheduler window works on the controller's clock: it goes first, saving what it holds.
    if (fScheduler) {
        // Closing may still save, and without the callback that save no longer reloads the work
        // list.
        fScheduler->OnSave = nullptr;
        fScheduler->close();
        // Closing may leave the deletion to the event loop; deleting here ends the window before
        // the destructor returns. If it is already gone the pointer is null, which delete accepts.
        delete fScheduler.data();
    }
}

TfrmScheduler* TfrmMain::SchedulerWindow() const
{
    return fScheduler.data();
}

TfrmFPLEditor* TfrmMain::FlightplanEditorWindow() const
{
    return fFPLEditor.data();
}

void TfrmMain::OpenFlightPlanEditor(const QString& fileName)
{
    if (!fFPLEditor) {
        if (!fController) {
            return;
        }
        // Shared by both callbacks and released with the last of them. It refers to the
        // controller, so the editor must not outlive that.
        const auto servers = std::make_shared<TRunningFlightPlans>(*fController);
        TFlightPlanUsage usage{[servers](const QString& file) { return servers->ServerRunning(file); },
                               [servers](const QString& file) { return servers->ServerOwningList(file); }};
        fFPLEditor = new TfrmFPLEditor(fController->Config().ConfigFile(), fController->CondorDirectory(),
                                       std::move(usage));
    }
    // Reached by a new editor as well as an open one; showNormal also brings back a minimised
    // window.
    fFPLEditor->showNormal();
    fFPLEditor->raise();
    fFPLEditor->activateWindow();
    if (!fileName.isEmpty()) {
        fFPLEditor->OpenFile(fileName);
    }
}

void TfrmMain::OpenScheduler()
{
    if (fScheduler) {
        fScheduler->showNormal();
        fScheduler->raise();
        fScheduler->activateWindow();
        return;
    }
    // Only a new window needs the controller and its work list; an open one has already been
    // brought to the front above.
    if (!fController || !fController->WorkList()) {
        return;
    }
    QStringList servers;
    for (const TDedicatedServerConfig& server : fController->Config().Configuration.DedicatedServers) {
        // Only servers whose folder holds the server program are offered; an empty path is skipped
        // first, because QDir would take it as the current directory.
        if (!server.Path.isEmpty() && QFileInfo::exists(QDir(server.Path).filePath(TMainController::kProgramName))) {
            servers << server.DisplayName;
        }
    }
    const QString configFile = fController->Config().ConfigFile();
    fScheduler = new TfrmScheduler(configFile, servers, fController->Clock(), TScheduler::ReadEncodeFlag(configFile));
    fScheduler->OnSave = [this] {
        // Controller and work list are looked up again at each save, since the window can stay
        // open long after this method returned.
        if (fController && fController->WorkList()) {
            fController->WorkList()->ReloadScheduler();
        }
    };
    fScheduler->show();
}

QWidget* TfrmMain::CreateCommonTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(u"tsCommon"_s);
    auto* layout = new QVBoxLayout(tab);
    mmoMain = new QPlainTextEdit(tab);
    mmoMain->setObjectName(u"mmoMain"_s);
    mmoMain->setReadOnly(true);
    // At this limit the text box drops its oldest lines by itself, so AppendLogLine never has to
    // trim.
    mmoMain->setMaximumBlockCount(TMainController::kLogLines);
    layout->addWidget(mmoMain, 1);
    lblSendLine = new QLabel(u"Send this text to all active dedicated servers"_s, tab);
    layout->addWidget(lblSendLine);
    auto* sendRow = new QHBoxLayout;
    edText = new QLineEdit(tab);
    edText->setObjectName(u"edText"_s);
    btnSendMessage = new QPushButton(u"Send"_s, tab);
    btnSendMessage->setObjectName(u"btnSendMessage"_s);
    // Lets eventFilter see the focus and the arrow keys of the field before the field handles
    // them.
    edText->installEventFilter(this);
    connect(edText, &QLineEdit::returnPressed, this, [this] { SendLineText(); });
    connect(btnSendMessage, &QPushButton::clicked, this, [this] { SendLineText(); });
    // Needs the label, the field and the button created above. With no controller set yet, it
    // switches all three off.
    EnableSendLine();
    sendRow->addWidget(edText, 1);
    sendRow->addWidget(btnSendMessage);
    layout->addLayout(sendRow);
    layout->addWidget(fCommandActions->ShutdownRow());
    return tab;
}

void TfrmMain::SetController(TMainController* controller)
{
    fController = controller;
    fCommandActions->SetController(controller);
    EnableSendLine();
}

void TfrmMain::ServerMenusChanged()
{
    fCommandActions->LoadMenu();
}

void TfrmMain::CommandStatesChanged()
{
    fCommandActions->ApplyStates();
    EnableSendLine();
}

void TfrmMain::ShutdownLabelChanged()
{
    fCommandActions->ApplyShutdownLabel();
}

void TfrmMain::ShowMessage(const QString& caption, const QString& text)
{
    // Shown without waiting for it: the start goes on meanwhile.
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void TfrmMain::KeepPosition()
{
    // Settings the program must leave untouched (unreadable, not converted) get no window keys either.
    if (fController && !fController->AppDirectory().isEmpty() && fController->SettingsWritable()) {
        // Stays null when the condition fails, and closeEvent then saves no placement.
        fWindowsPosition =
            std::make_unique<TWindowPositionKeeper>(fController->Config().ConfigFile(), this, kFirstSize);
    }
}

void TfrmMain::AppendLogLine(const QString& line)
{
    mmoMain->appendPlainText(line);
}

TServerUnitView* TfrmMain::AddServerTab(int page, const QString& caption)
{
    auto* panel = new TServerPanel;
    // The tab widget becomes the panel's parent and owner. The panel shows no unit until
    // ServerTabReady binds one to it.
    pgcMain->insertTab(page, panel, caption);
    return panel;
}

void TfrmMain::ServerTabReady(int page, TframeServer& unit)
{
    if (TServerPanel* panel = Panel(page)) {
        BindServerPanel(*panel, unit, [this](const QString& path) { OpenFlightPlanEditor(path); });
    }
}

void TfrmMain::RemoveServerTab(int page)
{
    // Fetched before removeTab, after which the same index means the next tab. removeTab does not
    // delete the page, so that is done here.
    QWidget* tab = pgcMain->widget(page);
    pgcMain->removeTab(page);
    delete tab;
}

void TfrmMain::SetServerTabCaption(int page, const QString& caption)
{
    pgcMain->setTabText(page, caption);
}

void TfrmMain::ServerStatusChanged(int page, int status)
{
    // The arguments are not needed: the status line and the send line are both worked out afresh
    // from the controller.
    Q_UNUSED(page);
    Q_UNUSED(status);
    ShowActiveServerStatus();
    EnableSendLine();
}

QString TfrmMain::StatusText() const
{
    return lblStatus->text();
}

void TfrmMain::ShowActiveServerStatus()
{
    // Tab 0 has no server, so tab 3 shows frame 2. Tab 0 gives -1 and an empty tab widget -2; both
    // fail the range check and leave the status empty.
    const int frameIndex = pgcMain->currentIndex() - 1;
    const TframeServer* unit = fController && frameIndex >= 0 &&
                                       frameIndex < static_cast<int>(fController->FrameList().size())
                                   ? fController->FrameList()[static_cast<std::size_t>(frameIndex)].ServerFrame.get()
                                   : nullptr;
    lblStatus->setText(unit ? pgcMain->tabText(frameIndex + 1) + u": "_s + unit->Display().StatusPanels[0]
                            : QString());
}

void TfrmMain::EnableSendLine()
{
    // One active server is enough, whichever tab is shown.
    const bool active = fController && fController->SomeServerActive();
    for (QWidget* part : std::initializer_list<QWidget*>{edText, btnSendMessage, lblSendLine}) {
        part->setEnabled(active);
    }
}

void TfrmMain::SendLineText()
{
    // Return in the field comes here as well as the button, so an empty line has to be dropped
    // here.
    if (!fController || edText->text().isEmpty()) {
        return;
    }
    fController->SentTextToAllServers(edText->text(), true);
    edText->clear();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edText || !fController) {
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        fController->SendHistory().Enter();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            TSendHistory& history = fController->SendHistory();
            // When the history has no text to offer, the field keeps what it shows.
            if (const auto text = key == Qt::Key_Up ? history.Up() : history.Down()) {
                edText->setText(*text);
                edText->end(false);
            }
            // Both arrow keys are consumed even without a history text, so the field never acts on
            // them itself.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::BringToFront()
{
    raise();
    activateWindow();
}

TServerPanel* TfrmMain::Panel(int page) const
{
    // Null for tab 0, for a page that does not exist and for a page that is no server panel;
    // callers must check.
    return page > 0 ? qobject_cast<TServerPanel*>(pgcMain->widget(page)) : nullptr;
}

// Steps that can refuse the close come first: the editor, then the question. Only when both have
// passed is the placement saved and the controller told to finish, so a refused close leaves the
// controller running as before.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The flight plan editor asks about its unsaved changes first; keeping them keeps the program open.
    if (fFPLEditor && !fFPLEditor->close()) {
        event->ignore();
        return;
    }
    if (fController && fController->CloseNeedsQuestion() &&
        QMessageBox::question(this, u"Question"_s, u"Do you really want to close Pendrel?"_s,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    if (fWindowsPosition) {
        fWindowsPosition->Save();
    }
    // The servers keep running: a new start of the program finds and supervises them again.
    if (fController) {
        fController->FinishClose();
    }
    event->accept();
}
