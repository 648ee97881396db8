/*
 * Builds the menu entries from the user list at the moment the menu opens and passes clicks on to
 * that list. With nobody to act on, the kick entry stays visible but disabled and carries the
 * explanation, while the ban entry is hidden.
 */
#include "supervision/PilotMenu.h"

#include "supervision/UserList.h"

using namespace Qt::Literals::StringLiterals;

TPilotMenuStates TPilotMenu::pmUserPopup() const
{
    TPilotMenuStates states;
    states.BanUser.Visible = false;
    if (fUsers.Count() == 0) {
        states.KickUser.Caption = kNoUserInTheList;
        return states;
    }
    const QString name = fUsers.GetUsername(fUsers.GetSelectedID());
    // An empty name is taken to mean that no line is selected.
    if (name.isEmpty()) {
        states.KickUser.Caption = kNoUserSelected;
        return states;
    }
    const QString quoted = u'"' + name + u'"';
    states.KickUser = {u"Kick User "_s + quoted, true, true, TMenuPicture::KickUser};
    states.BanUser = {u"Ban User "_s + quoted, true, true, TMenuPicture::None};
    return states;
}

// No name is passed along: the user list decides whom to kick, not the caption shown earlier.
void TPilotMenu::pmpKickUserClick()
{
    fUsers.KickSelectUser();
}

void TPilotMenu::pmpBanUserClick()
{
    fUsers.BanSelectUser();
}
