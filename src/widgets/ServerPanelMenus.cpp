/*
 * Puts context menus on the panel's two lists. The constructor creates the entries without texts
 * and connects their clicks to the two logic objects, which decide what a click does. Each time a
 * menu is about to show, its logic is asked for the states, and Show copies them to the entries,
 * which it finds by object name. The names given at creation and those used for the refresh must
 * therefore be the same.
 */
#include "widgets/ServerPanelMenus.h"

#include "supervision/FrameServer.h"
#include "widgets/PictureIcons.h"
#include "widgets/ServerPanel.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {

// A picture without an icon ends in an empty QIcon, which also clears an icon the entry had
// before.
QIcon MenuIcon(TMenuPicture picture)
{
    switch (picture) {
    case TMenuPicture::StartTask:
        return PictureIcon(TPicture::StartFlight);
    case TMenuPicture::StopTask:
        return PictureIcon(TPicture::CloseServer);
    case TMenuPicture::KickUser:
        return KickUserIcon();
    case TMenuPicture::None:
        break;
    }
    return QIcon();
}

// Overwrites caption, enabling, visibility and icon together, so nothing of the entry's previous
// state remains. A name the menu doesn't have is passed over without a message.
void Show(QMenu* menu, const QString& name, const TMenuEntryState& state)
{
    auto* entry = menu->findChild<QAction*>(name);
    if (!entry) {
        return;
    }
    entry->setText(state.Caption);
    entry->setEnabled(state.Enabled);
    entry->setVisible(state.Visible);
    entry->setIcon(MenuIcon(state.Picture));
}

// For a scrolling widget such as a list, the requested position is relative to the viewport, so it
// is the viewport that must map it. popup returns at once; the click arrives later through the
// entry's triggered signal.
void OpenOn(QMenu* menu, QListWidget* list, const QPoint& position)
{
    menu->popup(list->viewport()->mapToGlobal(position));
}

} // namespace

// The panel is the parent of this object and of both menus, so they need no other owner and end
// with it.
TServerPanelMenus::TServerPanelMenus(TServerPanel& panel, TframeServer& unit,
                                     std::function<void(const QString& path)> openEditor)
    : QObject(&panel), fPanel(panel), fFiles(&panel),
      fFlightPlanLogic(unit, panel.FlightPlanList(), fFiles, std::move(openEditor)), fPilotLogic(unit.UserList()),
      fFlightPlanMenu(new QMenu(&panel)), fUserMenu(new QMenu(&panel))
{
    CreateFlightPlanMenu();
    CreateUserMenu();
}

// click is a pointer to a member function that is called on fFlightPlanLogic, so one helper serves
// all the flight-plan entries. The text stays empty until the next refresh.
QAction* TServerPanelMenus::AddEntry(QMenu* menu, const QString& name, void (TFlightPlanMenu::*click)())
{
    QAction* entry = menu->addAction(QString());
    entry->setObjectName(name);
    connect(entry, &QAction::triggered, this, [this, click] { (fFlightPlanLogic.*click)(); });
    return entry;
}

void TServerPanelMenus::CreateFlightPlanMenu()
{
    fFlightPlanMenu->setObjectName(u"pmFlightPlan"_s);
    AddEntry(fFlightPlanMenu, u"mniStarttask"_s, &TFlightPlanMenu::mniStarttaskClick);
    fFlightPlanMenu->addSeparator();
    AddEntry(fFlightPlanMenu, u"Addflightplan1"_s, &TFlightPlanMenu::Addflightplan1Click);
    AddEntry(fFlightPlanMenu, u"Deleteflightplan1"_s, &TFlightPlanMenu::Deleteflightplan1Click);
    fFlightPlanMenu->addSeparator();
    AddEntry(fFlightPlanMenu, u"Moveup1"_s, &TFlightPlanMenu::Moveup1Click);
    AddEntry(fFlightPlanMenu, u"Movedown1"_s, &TFlightPlanMenu::Movedown1Click);
    fFlightPlanMenu->addSeparator();
    AddEntry(fFlightPlanMenu, u"mniLoadlist"_s, &TFlightPlanMenu::mniLoadlistClick);
    AddEntry(fFlightPlanMenu, u"mniSavelist"_s, &TFlightPlanMenu::mniSavelistClick);
    AddEntry(fFlightPlanMenu, u"mniClearlist"_s, &TFlightPlanMenu::mniClearlistClick);
    // Kept in a member because its visibility changes with the states; the other separators are
    // left as they are.
    fResetSeparator = fFlightPlanMenu->addSeparator();
    AddEntry(fFlightPlanMenu, u"mniResetRunOnlyOnce"_s, &TFlightPlanMenu::mniResetRunOnlyOnceClick);
    fFlightPlanMenu->addSeparator();
    AddEntry(fFlightPlanMenu, u"mniTaskProperties"_s, &TFlightPlanMenu::mniTaskPropertiesClick);
    // The states are taken just before the menu appears. By then the panel's event filter has
    // selected the line under the pointer, so they fit that line.
    connect(fFlightPlanMenu, &QMenu::aboutToShow, this, [this] { pmFlightPlanPopup(); });
    // Gives the new entries their first captions and states. It has to follow all the AddEntry
    // calls and the setting of fResetSeparator, which it uses.
    pmFlightPlanPopup();

    QListWidget* list = fPanel.FlightPlanListWidget();
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& position) { OpenOn(fFlightPlanMenu, list, position); });
}

void TServerPanelMenus::CreateUserMenu()
{
    fUserMenu->setObjectName(u"pmUser"_s);
    // AddEntry only takes handlers of TFlightPlanMenu, so the entries that call fPilotLogic are
    // built by hand.
    QAction* kick = fUserMenu->addAction(QString());
    kick->setObjectName(u"pmpKickUser"_s);
    connect(kick, &QAction::triggered, this, [this] { fPilotLogic.pmpKickUserClick(); });
    QAction* ban = fUserMenu->addAction(QString());
    ban->setObjectName(u"pmpBanUser"_s);
    connect(ban, &QAction::triggered, this, [this] { fPilotLogic.pmpBanUserClick(); });
    connect(fUserMenu, &QMenu::aboutToShow, this, [this] { pmUserPopup(); });
    pmUserPopup();

    QListWidget* list = fPanel.PilotListWidget();
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& position) { OpenOn(fUserMenu, list, position); });
}

void TServerPanelMenus::pmFlightPlanPopup()
{
    const TFlightPlanMenuStates& states = fFlightPlanLogic.pmFlightPlanPopup();
    // The table points into states, so it is valid only within this call. An entry added to the
    // menu needs a line here too, or it would stay without a caption.
    const std::pair<const char16_t*, const TMenuEntryState*> entries[] = {
        {u"mniStarttask", &states.Starttask},
        {u"Addflightplan1", &states.Addflightplan},
        {u"Deleteflightplan1", &states.Deleteflightplan},
        {u"Moveup1", &states.Moveup},
        {u"Movedown1", &states.Movedown},
        {u"mniLoadlist", &states.Loadlist},
        {u"mniSavelist", &states.Savelist},
        {u"mniClearlist", &states.Clearlist},
        {u"mniResetRunOnlyOnce", &states.ResetRunOnlyOnce},
        {u"mniTaskProperties", &states.TaskProperties},
    };
    for (const auto& [name, state] : entries) {
        Show(fFlightPlanMenu, QString::fromUtf16(name), *state);
    }
    // A separator has no caption or icon to set, so only its visibility is carried over.
    fResetSeparator->setVisible(states.ResetSeparatorVisible);
}

void TServerPanelMenus::pmUserPopup()
{
    // Asking once for both entries makes them reflect the same moment.
    const TPilotMenuStates states = fPilotLogic.pmUserPopup();
    Show(fUserMenu, u"pmpKickUser"_s, states.KickUser);
    Show(fUserMenu, u"pmpBanUser"_s, states.BanUser);
}
