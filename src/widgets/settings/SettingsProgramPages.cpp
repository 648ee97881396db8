// The pages of the program's own options: Program, Flightplan, Scheduler, Advanced settings and the help
// on text variables.

#include "widgets/settings/SettingsDialog.h"
#include "widgets/settings/SettingsLayout.h"
#include "widgets/settings/SettingsPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Turns the outcome of a check into the text for the status label. Error leaves the switch and
// gets the text at the end, as would a value outside the enum, so there is a result on every path.
// Version is used only for Newer.
QString VersionCheckText(const TVersionCheckOutcome& outcome)
{
    switch (outcome.Result) {
    case TVersionCheckOutcome::Kind::Newer:
        return u"There is a newer version ("_s + outcome.Version + u")online!"_s;
    case TVersionCheckOutcome::Kind::None:
        return u"There is no newer version online."_s;
    case TVersionCheckOutcome::Kind::Error:
        break;
    }
    return u"Not available at the moment! Please try again later."_s;
}

} // namespace

QWidget* CreateProgramPage(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    TSettingsBinder& binder = context.Binder;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    binder.Check(AddCheck(layout, u"Minimize program to &tray"_s), [&c]() -> bool& { return c.MinimizeToTray; });
    binder.Check(AddCheck(layout, u"Use &UTC as time in program"_s), [&c]() -> bool& { return c.UseUTC; });

    QGroupBox* closing = AddGroup(layout, u"Ask when closing Pendrel"_s);
    auto* closingLayout = new QVBoxLayout(closing);
    // The radio ids are stored as they are: 0 for "Don't ask", 1 for asking while a server runs, 2
    // for "Ask always". Inserting a caption in between would shift the saved values.
    binder.Choice(AddRadios(closingLayout, {u"Don't ask"_s, u"Ask only when a server is running"_s, u"Ask always"_s}),
                  [&c] { return c.ReallyClose; }, [&c](int value) { c.ReallyClose = value; });

    QGroupBox* doubleStart = AddGroup(layout, u"Prevent a double start of Pendrel"_s);
    auto* doubleLayout = new QVBoxLayout(doubleStart);
    binder.Choice(AddRadios(doubleLayout, {u"Don't prevent a double start"_s, u"Let the user choose"_s,
                                           u"Allow only one instance"_s}),
                  [&c] { return c.PreventDoubleStart; }, [&c](int value) { c.PreventDoubleStart = value; });

    QGroupBox* updates = AddGroup(layout, u"Program updates"_s);
    auto* updatesLayout = new QHBoxLayout(updates);
    binder.Check(AddCheck(updatesLayout, u"Check for program updates &every start"_s),
                 [&c]() -> bool& { return c.NewVersionCheck; });
    QPushButton* checkNow = AddButton(updatesLayout, u"Check &now!"_s);
    checkNow->setObjectName(u"btnCheckNow"_s);
    auto* status = new QLabel;
    status->setObjectName(u"lblCheckNow"_s);
    updatesLayout->addWidget(status, 1);
    TfrmSettings& dialog = context.Dialog;
    // CheckNow is looked up in the dialog at the click, so a hook set after the page was built is
    // still used. "Checking ..." is shown before the call; set afterwards, it would overwrite an
    // answer that arrives at once.
    QObject::connect(checkNow, &QPushButton::clicked, page, [&dialog, status] {
        status->setText(u"Checking ..."_s);
        // The answer may come when the dialog is already closed and the label deleted. The
        // QPointer is null by then and the answer is dropped; a plain pointer would dangle.
        QPointer<QLabel> shown(status);
        dialog.CheckNow([shown](const TVersionCheckOutcome& outcome) {
            if (shown) {
                shown->setText(VersionCheckText(outcome));
            }
        });
    });

    QGroupBox* debug = AddGroup(layout, u"Debug"_s);
    auto* debugLayout = new QVBoxLayout(debug);
    binder.Check(AddCheck(debugLayout, u"Write debug informations to a logfile "_s),
                 [&c]() -> bool& { return c.Debugfile.UseDebugFile; });
    binder.Check(AddCheck(debugLayout, u"Save detailed informations (slow down the program and can create big files)"_s),
                 [&c]() -> bool& { return c.Debugfile.Detailed; });
    binder.Check(AddCheck(debugLayout, u"Clear logfiles older than a day when program is started"_s),
                 [&c]() -> bool& { return c.Debugfile.ClearFileOnStart; });
    return page;
}

// Shows the flight-plan folders and changes them through the editor. The list widget is only a
// view: after each change it is filled again from the configuration and never edited directly.
QWidget* CreateFlightplanPage(TSettingsPageContext& context)
{
    TSettingsEditor& editor = context.Editor;
    TConfiguration& c = context.Config();
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    QGroupBox* group = AddGroup(layout, u"Flightplan Directories"_s);
    auto* groupLayout = new QVBoxLayout(group);
    auto* list = new QListWidget;
    list->setObjectName(u"lstFlightplanDirectories"_s);
    groupLayout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    groupLayout->addLayout(buttons);
    QPushButton* add = AddButton(buttons, u"&Add"_s);
    QPushButton* remove = AddButton(buttons, u"&Delete"_s);
    buttons->addStretch();
    // The row is read first because clear() loses it. If the last of three folders (row 2) is
    // deleted, two remain and min(2, 1) selects row 1. With an empty list the result is -1, no
    // selection. The lambda holds only a pointer and a reference, so its copies in the handlers
    // and in Refreshers work on the same list.
    auto refresh = [list, &c] {
        const int row = list->currentRow();
        list->clear();
        list->addItems(c.FlightplanDirectories);
        list->setCurrentRow(std::min(row, list->count() - 1));
    };
    context.Refreshers.push_back(refresh);
    // The folder prompt starts at the first directory; value(0) gives an empty string when there
    // is none, where an index would be out of range.
    QObject::connect(add, &QPushButton::clicked, page, [&dialog, &editor, &c, refresh] {
        editor.AddFlightplanDirectory(
            dialog.ChooseFolder(u"Select Flightplan Directory"_s, c.FlightplanDirectories.value(0)));
        refresh();
    });
    QObject::connect(remove, &QPushButton::clicked, page, [&editor, list, refresh] {
        editor.DeleteFlightplanDirectory(list->currentRow());
        refresh();
    });
    // Delete follows the list's own signal here and not an enabler; row -1 means that there is no
    // current entry.
    QObject::connect(list, &QListWidget::currentRowChanged, page, [remove](int row) { remove->setEnabled(row >= 0); });
    context.Binder.Check(
        AddCheck(layout, u"Delete automatic added task instead of leaving them in tasklist until next PND restart"_s),
        [&c]() -> bool& { return c.DeleteAutomaticTasks; });
    return page;
}

QWidget* CreateSchedulerPage(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    // The setting is a negative one: a ticked box stores true, and true means that passwords are
    // not encoded.
    context.Binder.Check(AddCheck(layout, u"Don't encode passwords in scheduler file"_s),
                         [&c]() -> bool& { return c.Scheduler.DontEncodePasswords; });
    layout->addWidget(new QLabel(u"(good for third-party tools)"_s));
    return page;
}

QWidget* CreateAdvancedPage(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    TSettingsEditor& editor = context.Editor;
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit* timeout = AddNumberRow(form, u"Timeout for dedicated server interactions:"_s, u"seconds"_s);
    timeout->setObjectName(u"edTimeout"_s);
    context.Binder.Number(timeout, TNumberField::Timeout, [&c]() -> std::int32_t& { return c.Timeout; });
    QLineEdit* unresponsive =
        AddNumberRow(form, u"End a server that does not respond after:"_s, u"minutes (0: never)"_s);
    unresponsive->setObjectName(u"edUnresponsiveMinutes"_s);
    context.Binder.Number(unresponsive, TNumberField::UnresponsiveMinutes,
                          [&c]() -> std::int32_t& { return c.UnresponsiveMinutes; });
    auto* refresh = new QComboBox;
    refresh->addItems({u"1 second"_s, u"2 seconds"_s, u"3 seconds"_s, u"4 seconds"_s, u"5 seconds"_s});
    form->addRow(u"Refresh interval:"_s, refresh);
    // The entries stand for 1 to 5 seconds, while combo box indexes start at 0; the last argument
    // is the value of the first entry. A stored value outside the range is shown as the nearest
    // entry, 0 as "1 second" and 9 as "5 seconds". Showing it does not change the stored value;
    // only the setter does.
    context.Binder.Choice(
        refresh, [&c] { return std::clamp(c.RefreshInterval, 1, 5); }, [&c](int value) { c.RefreshInterval = value; },
        1);

    QGroupBox* ports = AddGroup(layout, u"Open ports:"_s);
    auto* portsLayout = new QVBoxLayout(ports);
    auto* list = new QTreeWidget;
    list->setObjectName(u"lstOpenPorts"_s);
    list->setHeaderLabels({u"Port"_s, u"Used by"_s});
    list->setRootIsDecorated(false);
    portsLayout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    portsLayout->addLayout(buttons);
    QPushButton* add = AddButton(buttons, u"Add &port"_s);
    QPushButton* remove = AddButton(buttons, u"&Delete port"_s);
    buttons->addStretch();
    // One row per port and user; the row's data is the port's place in the pool.
    auto fill = [list, &editor] {
        // Without the blocker, clearing and filling would report current items to the dialog from
        // a half-built list. The price is that the dialog does not hear that the selection is
        // gone, so a caller has to tell it.
        const QSignalBlocker blocker(list);
        list->clear();
        const std::vector<TPort>& pool = editor.Ports().Ports();
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const TPort& port = pool[i];
            QStringList users;
            for (const TPortServer& user : port.UsedBy) {
                users << user.Name;
            }
            // A port nobody uses gets one empty name, otherwise the loop below would give it no
            // row.
            if (users.isEmpty()) {
                users << QString();
            }
            for (const QString& user : users) {
                auto* item = new QTreeWidgetItem(list, {QString::number(port.PortNumber), user});
                // Row and pool index differ as soon as a port has two users. With two users on the
                // first port and none on the second, the three rows carry 0, 0 and 1.
                item->setData(0, Qt::UserRole, static_cast<int>(i));
            }
        }
    };
    context.Refreshers.push_back(fill);
    // Gives the pool index of the current row, or -1 without one. It reads the list at the time of
    // the call, so it has to run before fill clears the rows.
    auto selected = [list] { return list->currentItem() ? list->currentItem()->data(0, Qt::UserRole).toInt() : -1; };
    QObject::connect(list, &QTreeWidget::currentItemChanged, page,
                     [&dialog, selected] { dialog.SetSelectedPort(selected()); });
    // A prompt given up yields 0 or less, which goes to AddPort like any other number. Only when
    // AddPort returns true are the rows built again.
    QObject::connect(add, &QPushButton::clicked, page, [&dialog, &editor, fill] {
        if (editor.AddPort(dialog.EnterPort())) {
            fill();
        }
    });
    // The order matters: the index is read while the row still exists, then the rows are rebuilt
    // from the changed pool. As fill blocks the list's signals, the dialog is told explicitly that
    // no port is selected.
    QObject::connect(remove, &QPushButton::clicked, page, [&dialog, &editor, fill, selected] {
        editor.DeletePort(selected());
        fill();
        dialog.SetSelectedPort(-1);
    });
    // Whether a port may be deleted is taken from the enabling and not from the list alone, unlike
    // the Delete button for the flight-plan folders.
    context.Enablers.push_back([remove](const TSettingsEnabling& on) { remove->setEnabled(on.DeletePort); });
    return page;
}

QWidget* CreateVariablesHelpPage(TSettingsPageContext&)
{
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    // The pieces join into one literal, and the suffix at the end covers them all. A new variable
    // needs a <br> on the line before it.
    auto* text = new QLabel(
        u"<b>Variables of the chat texts</b><br>"
        "%USER% = the name or names of the pilots that caused the event<br>"
        "%TASKNAME% = the file name of the current flightplan<br>"
        "%TASKINFO% = the description of the current task<br>"
        "%RULES% = the text of the event \"User ask for RULES\"<br>"
        "%CTDB_SHORTNAME% = the short name of the task in the Condor Club task database<br>"
        "%CTDB_BESTRESULT% = the best offline result of the task<br>"
        "%CTDB_BESTONLINERESULT% = the best online result of the task<br>"
        "%REMAININGTIME% = the minutes until the server closes (only in the closing warnings)"_s);
    // The format is set explicitly so that the tags are rendered without relying on Qt's guess.
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    // Lets the user mark a variable and copy it into a chat text.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    return page;
}
