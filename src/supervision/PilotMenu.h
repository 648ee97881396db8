#pragma once

#include "supervision/MenuEntryState.h"

class TUserList;

struct TPilotMenuStates
{
    TMenuEntryState KickUser;
    TMenuEntryState BanUser;

    bool operator==(const TPilotMenuStates&) const = default;
};

// The pilot list's context menu: kick or ban the pilot on the selected line, each entry naming him.
class TPilotMenu
{
public:
    static inline const QString kNoUserInTheList = QStringLiteral("<No user in the list>");
    static inline const QString kNoUserSelected = QStringLiteral("<No user selected>");

    explicit TPilotMenu(TUserList& users) : fUsers(users) {}

    // The entries as the menu opens.
    TPilotMenuStates pmUserPopup() const;
    void pmpKickUserClick();
    void pmpBanUserClick();

private:
    TUserList& fUsers;
};
