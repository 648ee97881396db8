/*
 * Builds the main window's menus, toolbar and shutdown row once, in the constructor, and
 * afterwards fills, enables and relabels them from the controller. Clicks look at fController when
 * they happen, so the widgets can exist before SetController is called. A new controller leads to
 * LoadMenu, which rebuilds the server entries and ends in ApplyStates, which in turn ends in
 * ApplyToolButtons; a change of tab refreshes the toolbar alone. Server entries are bound to a
 * fixed frame index, whereas toolbar commands for a server act on the tab that is active at the
 * click.
 */
#include "widgets/CommandActions.h"

#include "orchestration/MainController.h"
#include "orchestration/PowerAction.h"
#include "supervision/FrameServer.h"
#include "widgets/PictureIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kStartFlightButtonWidth = 48;
constexpr int kPictureSize = 16;

// Setting the same picture again would repaint the toolbar every second.
void showPicture(QAction* action, TPicture picture)
{
    const QIcon icon = PictureIcon(picture);
    if (action->icon().cacheKey() != icon.cacheKey()) {
        action->setIcon(icon);
    }
}

} // namespace

// The toolbar must be built before the key list, which uses its actions, and the tab signal is
// connected last because ApplyToolButtons touches the actions and the button made by
// CreateToolbar. Until LoadMenu first runs or the tab changes, the enabled states are Qt's
// defaults.
TCommandActions::TCommandActions(QMainWindow& window, QTabWidget& pages, QToolBar& toolbar)
    : QObject(&window), fPages(pages)
{
    CreateMenus(window);
    CreateToolbar(toolbar);
    CreateShutdownRow();
    // The commands on the server of the active tab by key, also while their drop-down menu is closed.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {actStartSelectedFlight, QKeySequence(Qt::Key_F5)}, {actStartFlightSequence, QKeySequence(Qt::Key_F6)},
        {actExecuteServerOnly, QKeySequence(Qt::Key_F7)},   {actCloseServer, QKeySequence(Qt::Key_F8)},
        {actShowServer, QKeySequence(Qt::Key_F9)},
    };
    for (const auto& [action, key] : keys) {
        // A disabled action ignores its shortcut, so ApplyToolButtons governs the keys as well.
        action->setShortcut(key);
        window.addAction(action);
    }
    // Menu entries carry their own frame index and do not depend on the active tab, so refreshing
    // the toolbar is enough.
    connect(&fPages, &QTabWidget::currentChanged, this, [this] { ApplyToolButtons(); });
}

void TCommandActions::CreateMenus(QMainWindow& window)
{
    mnuActions = window.menuBar()->addMenu(u"&Actions"_s);
    mnuActions->setObjectName(u"mnuActions"_s);
    // The position i doubles as the numeric value of TServerAction: captions, menus and entry
    // arrays must keep the order of that enum.
    for (std::size_t i = 0; i < fServerMenus.size(); ++i) {
        fServerMenus[i] = mnuActions->addMenu(TServerCommands::kMenuCaptions[i]);
    }
    QMenu* tools = window.menuBar()->addMenu(u"&Tools"_s);
    mniScheduler = tools->addAction(u"Scheduler"_s);
    mniFlightplanEditor = tools->addAction(u"Flightplan Editor"_s);
}

// Hands the click to the given member function of the controller's commands, with the frame active
// at that moment; without a controller the click does nothing.
QAction* TCommandActions::AddAction(QMenu* menu, const QString& caption,
                                    void (TServerCommands::*command)(int))
{
    QAction* action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, [this, command] {
        if (fController) {
            (fController->Commands().*command)(ActiveFrame());
        }
    });
    return action;
}

void TCommandActions::CreateToolbar(QToolBar& toolbar)
{
    // QToolButton::setMenu does not take ownership, so the toolbar is made the menu's parent.
    auto* startMenu = new QMenu(&toolbar);
    startMenu->setObjectName(u"pmStartMenu"_s);
    actStartSelectedFlight =
        AddAction(startMenu, u"Start selected flight"_s, &TServerCommands::StartSelectedFlight);
    actStartFlightSequence =
        AddAction(startMenu, u"Start flight sequence"_s, &TServerCommands::StartFlightSequence);
    actExecuteServerOnly =
        AddAction(startMenu, u"Execute server only"_s, &TServerCommands::ExecuteServerOnly);
    actCloseServer = AddAction(startMenu, u"Close server"_s, &TServerCommands::CloseServerFromToolbar);

    actStartFlight = new QAction(PictureIcon(TPicture::StartFlight), u"Start or close the server"_s, this);
    connect(actStartFlight, &QAction::triggered, this, [this] {
        // The enabled state dates from the last refresh, so the logic is asked again at the click
        // itself.
        if (fController && fController->Commands().HandleToolButtons(ActiveFrame()).StartFlight) {
            fController->Commands().btnStartFlightClick(ActiveFrame());
        }
    });
    fStartFlightButton = new QToolButton(&toolbar);
    fStartFlightButton->setObjectName(u"btnStartFlight"_s);
    // The button copies text, icon and enabled state from its default action, and does so again
    // whenever that action changes; ApplyToolButtons has to respect this.
    fStartFlightButton->setDefaultAction(actStartFlight);
    fStartFlightButton->setMenu(startMenu);
    fStartFlightButton->setPopupMode(QToolButton::MenuButtonPopup);
    fStartFlightButton->setMinimumWidth(kStartFlightButtonWidth);
    toolbar.addWidget(fStartFlightButton);

    btnScheduler = toolbar.addAction(u"Scheduler"_s);
    btnFPLEditor = toolbar.addAction(u"Flightplan Editor"_s);
    actOptions = toolbar.addAction(u"Options"_s);
    connect(actOptions, &QAction::triggered, this, [this] {
        if (fController) {
            fController->RunSetup();
        }
    });
    actShowServer = toolbar.addAction(PictureIcon(TPicture::HideWindow), u"Show or hide the server window"_s);
    connect(actShowServer, &QAction::triggered, this, [this] {
        if (fController) {
            fController->Commands().btnShowServerClick(ActiveFrame());
        }
    });
}

void TCommandActions::CreateShutdownRow()
{
    fShutdownRow = new QWidget;
    auto* layout = new QHBoxLayout(fShutdownRow);
    layout->setContentsMargins(0, 0, 0, 0);
    fShutdownPicture = new QLabel(fShutdownRow);
    fShutdownText = new QLabel(TPowerAction::kDontShutdown, fShutdownRow);
    fShutdownText->setObjectName(u"lblShutdown"_s);
    fShutdownMenu = new QMenu(fShutdownRow);
    fShutdownMenu->setObjectName(u"pmShutdown"_s);
    for (const QString& choice : TPowerAction::Choices()) {
        QAction* entry = fShutdownMenu->addAction(PictureIcon(TPowerAction::PictureFor(choice)), choice);
        connect(entry, &QAction::triggered, this, [this, choice] {
            if (fController) {
                fController->PowerAction().ChangeShutdownLabel(choice);
            }
        });
    }
    // QLabel has no plain click signal, so both labels send their events through eventFilter.
    for (QLabel* part : {fShutdownPicture, fShutdownText}) {
        part->setCursor(Qt::PointingHandCursor);
        part->installEventFilter(this);
    }
    layout->addWidget(fShutdownPicture);
    layout->addWidget(fShutdownText, 1);
    ApplyShutdownLabel();
}

void TCommandActions::SetController(TMainController* controller)
{
    // Null is allowed: LoadMenu then removes the server entries and disables the menus, and the
    // label falls back to kDontShutdown.
    fController = controller;
    LoadMenu();
    ApplyShutdownLabel();
}

// --- shown from the logic ---

void TCommandActions::LoadMenu()
{
    // Clearing a menu deletes the entries it owns, so the stored pointers must be dropped together
    // with them.
    for (std::size_t i = 0; i < fServerMenus.size(); ++i) {
        fServerMenus[i]->clear();
        fServerEntries[i].clear();
        fAllEntries[i] = nullptr;
    }
    const bool enabled = fController && fController->Commands().MenusEnabled();
    for (std::size_t i = 0; fController && i < fServerMenus.size(); ++i) {
        const auto action = static_cast<TServerAction>(i);
        const TServerMenu& menu = fController->Commands().Menus()[i];
        for (int frameIndex = 0; frameIndex < menu.Entries.size(); ++frameIndex) {
            QAction* entry =
                fServerMenus[i]->addAction(PictureIcon(TPicture::Server), menu.Entries[frameIndex]);
            // The controller is not checked here because these entries exist only while one is
            // set: SetController rebuilds the menus. The captured index no longer fits once
            // servers are added or removed, which is why LoadMenu must run then.
            connect(entry, &QAction::triggered, this, [this, action, frameIndex] {
                fController->Commands().RunServerAction(action, frameIndex);
            });
            fServerEntries[i].push_back(entry);
        }
        if (!menu.AllEntry.isEmpty()) {
            fServerMenus[i]->addSeparator();
            fAllEntries[i] = fServerMenus[i]->addAction(menu.AllEntry);
            connect(fAllEntries[i], &QAction::triggered, this, [this, action] {
                if (action == TServerAction::Close) {
                    fController->Commands().CloseAllServers(true);
                } else {
                    fController->Commands().RunAllServersAction(action);
                }
            });
        }
    }
    for (QMenu* menu : fServerMenus) {
        menu->setEnabled(enabled);
    }
    // One entry of each pair is switched: the scheduler's toolbar button and the editor's menu
    // entry are not disabled here.
    mniScheduler->setEnabled(enabled);
    btnFPLEditor->setEnabled(enabled);
    ApplyStates();
}

void TCommandActions::ApplyStates()
{
    if (!fController) {
        ApplyToolButtons();
        return;
    }
    const auto& frames = fController->FrameList();
    for (std::size_t frameIndex = 0; frameIndex < frames.size(); ++frameIndex) {
        const TMenuItemStates states = fController->Commands().HandleMenuItems(static_cast<int>(frameIndex));
        for (std::size_t i = 0; i < fServerEntries.size(); ++i) {
            // A frame added since the last LoadMenu has no entry yet and is skipped.
            if (frameIndex < fServerEntries[i].size()) {
                fServerEntries[i][frameIndex]->setEnabled(states[i]);
            }
        }
        const TframeServer* unit = frames[frameIndex].ServerFrame.get();
        // The first tab is no server, so frame 0 sits on tab 1; ActiveFrame does the reverse.
        const int page = static_cast<int>(frameIndex) + 1;
        const auto picture = unit ? TServerCommands::TabPicture(unit->GetStatus()) : std::nullopt;
        if (picture && fPages.tabIcon(page).cacheKey() != PictureIcon(*picture).cacheKey()) {
            fPages.setTabIcon(page, PictureIcon(*picture));
        }
    }
    ApplyToolButtons();
}

void TCommandActions::ApplyToolButtons()
{
    const TToolButtons buttons =
        fController ? fController->Commands().HandleToolButtons(ActiveFrame()) : TToolButtons{};
    // The actions come before the button: a change to actStartFlight makes fStartFlightButton copy
    // the action's enabled state, which would undo the setting made at the end. With StartFlight
    // off and CloseServer on, the action is off but the button ends up enabled.
    actStartFlight->setEnabled(buttons.StartFlight);
    showPicture(actStartFlight, buttons.StartFlightPicture);
    actStartSelectedFlight->setEnabled(buttons.StartSelectedFlight);
    actStartFlightSequence->setEnabled(buttons.StartFlightSequence);
    actExecuteServerOnly->setEnabled(buttons.ExecuteServerOnly);
    actCloseServer->setEnabled(buttons.CloseServer);
    actShowServer->setEnabled(buttons.ShowServer);
    showPicture(actShowServer, buttons.ShowServerPicture);
    // The drop-down entries stay within reach while the button itself is off.
    fStartFlightButton->setEnabled(buttons.StartFlight || buttons.ExecuteServerOnly || buttons.CloseServer);
}

void TCommandActions::ApplyShutdownLabel()
{
    const QString caption = fController ? fController->PowerAction().Caption() : TPowerAction::kDontShutdown;
    fShutdownText->setText(caption);
    fShutdownPicture->setPixmap(
        PictureIcon(TPowerAction::PictureFor(caption)).pixmap(kPictureSize, kPictureSize));
}

// --- the views' own parts ---

QAction* TCommandActions::ServerEntry(TServerAction action, int frameIndex) const
{
    const auto& entries = fServerEntries[static_cast<std::size_t>(action)];
    return frameIndex >= 0 && frameIndex < static_cast<int>(entries.size())
               ? entries[static_cast<std::size_t>(frameIndex)]
               : nullptr;
}

int TCommandActions::ActiveFrame() const
{
    // Tab 3 gives frame 2, the first tab gives -1 and no tab at all gives -2. The value is passed
    // on unchecked, so the commands have to accept negative numbers.
    return fPages.currentIndex() - 1;
}

void TCommandActions::ShowShutdownMenu()
{
    for (QAction* choice : fShutdownMenu->actions()) {
        choice->setVisible(choice->text() != fShutdownText->text());
    }
    fShutdownMenu->popup(fShutdownText->mapToGlobal(QPoint(10, fShutdownText->height())));
}

bool TCommandActions::eventFilter(QObject* watched, QEvent* event)
{
    // The release of any mouse button opens the menu, and returning true keeps the event from the
    // label.
    if (event->type() == QEvent::MouseButtonRelease) {
        ShowShutdownMenu();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
