// The pages of the supervised servers: the list with adding and removing, and one server's settings.

#include "widgets/settings/SettingsDialog.h"
#include "widgets/settings/SettingsLayout.h"
#include "widgets/settings/SettingsPages.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Joins the deletion's message and the removed files into one box, one entry per line, and shows
// nothing if both are empty. A message m with two files gives four lines: m, "Removed:" and the
// two names. The title depends on whether the server itself was removed.
void ShowDeletion(TfrmSettings& dialog, const TServerDeletion& deletion)
{
    QStringList lines;
    if (!deletion.Message.isEmpty()) {
        lines << deletion.Message;
    }
    if (!deletion.Files.Removed.isEmpty()) {
        lines << u"Removed:"_s << deletion.Files.Removed;
    }
    if (!lines.isEmpty()) {
        dialog.ShowMessage(deletion.Removed ? u"Information"_s : u"Attention"_s, lines.join(u'\n'));
    }
}

// The page is the context object of the connections, so they end when it is destroyed. Editor and
// dialog are captured by reference and must outlive it.
void ConnectServerButtons(TSettingsPageContext& context, QWidget* page, QPushButton* create, QPushButton* existing,
                          QPushButton* remove, QPushButton* settings)
{
    TSettingsEditor& editor = context.Editor;
    TfrmSettings& dialog = context.Dialog;
    // Shared by both ways of adding. A negative index means nothing was added and leaves the
    // dialog as it was. Otherwise Refresh comes last so that it runs with the new server already
    // selected.
    auto added = [&dialog](int server) {
        if (server >= 0) {
            dialog.ServersChanged();
            dialog.SelectServer(server);
            dialog.Refresh();
        }
    };
    QObject::connect(create, &QPushButton::clicked, page, [&dialog, &editor, added] {
        added(editor.CreateNewServer(dialog.ChooseFolder(u"Create a new server"_s, QString())));
    });
    QObject::connect(existing, &QPushButton::clicked, page, [&dialog, &editor, added] {
        // The editor gets the file chooser as a callback and so decides itself whether and when to
        // ask; the index of the server comes back through added.
        editor.AddExistingServer([&dialog] { return dialog.ChooseServerProgram(); }, added);
    });
    QObject::connect(remove, &QPushButton::clicked, page, [&dialog, &editor] {
        // The outcome arrives in a callback, so code placed after this call must not rely on the
        // server being gone. ServersChanged runs before the message, so the dialog knows of the
        // removal while the box is open.
        editor.DeleteServer(dialog.SelectedServer(), [&dialog](const TServerDeletion& deletion) {
            if (deletion.Removed) {
                dialog.ServersChanged();
            }
            ShowDeletion(dialog, deletion);
        });
    });
    QObject::connect(settings, &QPushButton::clicked, page, [&dialog] { dialog.ShowServer(dialog.SelectedServer()); });
    // The button for the server's settings shares the flag of the delete button. The one for
    // adding an existing server is not switched here.
    context.Enablers.push_back([create, remove, settings](const TSettingsEnabling& on) {
        create->setEnabled(on.CreateNewServer);
        remove->setEnabled(on.DeleteServer);
        settings->setEnabled(on.DeleteServer);
    });
}

} // namespace

// The selected server is held by the dialog, not by this page: the list passes its current row to
// SelectServer, and the fields reach the server through context.Server(). Rows stand in the order
// of DedicatedServers, so a row number is also a server index.
QWidget* CreateServersPage(TSettingsPageContext& context)
{
    TSettingsEditor& editor = context.Editor;
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    auto* list = new QTreeWidget;
    list->setObjectName(u"lstServers"_s);
    list->setHeaderLabels({u"Displayname"_s, u"Path"_s, u"Port"_s});
    list->setRootIsDecorated(false);
    list->setMinimumHeight(160);
    layout->addWidget(list);

    QGroupBox* selected = AddGroup(layout, u"Selected server"_s);
    auto* form = new QFormLayout(selected);
    auto* displayName = new QLineEdit;
    displayName->setObjectName(u"edDisplayName"_s);
    displayName->setMaxLength(32);
    form->addRow(u"&Displayname:"_s, displayName);
    auto* pathRow = new QHBoxLayout;
    auto* path = new QLineEdit;
    path->setObjectName(u"edServerPath"_s);
    pathRow->addWidget(path, 1);
    QPushButton* choosePath = AddButton(pathRow, u"..."_s);
    auto* pathLabel = new QLabel(u"&Path:"_s);
    pathLabel->setBuddy(path);
    form->addRow(pathLabel, pathRow);
    // The lambdas copy this pointer instead of a server reference, so shared->Server() is
    // evaluated at each call and follows the selection and changes to the server list. The context
    // must outlive the page.
    TSettingsPageContext* shared = &context;
    context.ServerBinder.Required(displayName, [shared]() -> QString& { return shared->Server().DisplayName; },
                                  editor.Settings().DefaultServerConfig().DisplayName);
    context.ServerBinder.Text(path, [shared]() -> QString& { return shared->Server().Path; });
    QObject::connect(choosePath, &QPushButton::clicked, page, [&dialog, shared, path] {
        const QString folder = dialog.ChooseFolder(u"Path:"_s, shared->Server().Path);
        // An empty folder means no choice was made and keeps the path. Otherwise the configuration
        // is set first and the field then shows the stored form, with native separators.
        if (!folder.isEmpty()) {
            shared->Server().Path = QDir::toNativeSeparators(folder);
            path->setText(shared->Server().Path);
            dialog.Changed();
        }
    });

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    QPushButton* create = AddButton(buttons, u"Create a &new server"_s);
    QPushButton* existing = AddButton(buttons, u"Add &existing server"_s);
    QPushButton* remove = AddButton(buttons, u"Dele&te this server"_s);
    QPushButton* settings = AddButton(buttons, u"Server sett&ings"_s);
    ConnectServerButtons(context, page, create, existing, remove, settings);

    auto fill = [list, &editor, &dialog] {
        // Without the blocker, clear would emit currentItemChanged with no item; the handler below
        // would turn that into index -1 and lose the dialog's selection before it is restored.
        const QSignalBlocker blocker(list);
        list->clear();
        for (const TDedicatedServerConfig& server : editor.Config().DedicatedServers) {
            new QTreeWidgetItem(list, {server.DisplayName, server.Path, QString::number(server.Port)});
        }
        if (dialog.SelectedServer() >= 0) {
            list->setCurrentItem(list->topLevelItem(dialog.SelectedServer()));
        }
    };
    context.Refreshers.push_back(fill);
    // indexOfTopLevelItem gives -1 for a null item, so losing the current row deselects the
    // server.
    QObject::connect(list, &QTreeWidget::currentItemChanged, page,
                     [list, &dialog](QTreeWidgetItem* item) { dialog.SelectServer(list->indexOfTopLevelItem(item)); });
    // Edits of the selected server show in its row at once.
    context.Enablers.push_back([list, &editor, displayName, path, choosePath](const TSettingsEnabling& on) {
        // Rows are paired with servers by index. After a server is added or deleted the two counts
        // can differ until fill rebuilds the list, so the loop stops at the shorter.
        for (int i = 0; i < list->topLevelItemCount() && i < editor.ServerCount(); ++i) {
            const TDedicatedServerConfig& server = editor.Config().DedicatedServers[static_cast<std::size_t>(i)];
            QTreeWidgetItem* item = list->topLevelItem(i);
            item->setText(0, server.DisplayName);
            item->setText(1, server.Path);
            item->setText(2, QString::number(server.Port));
        }
        // The casts give the braced list one element type, which the range loop needs, since the
        // three controls are of two different classes.
        for (QWidget* control : {static_cast<QWidget*>(displayName), static_cast<QWidget*>(path),
                                 static_cast<QWidget*>(choosePath)}) {
            control->setEnabled(on.DeleteServer);
        }
    });
    return page;
}

namespace {

// The fields are bound to context.ServerBinder, and their getters ask for the selected server at
// call time. The default server name, in contrast, is read once, while the tab is built.
QWidget* CreateHostTab(TSettingsPageContext& context)
{
    TSettingsBinder& binder = context.ServerBinder;
    TSettingsPageContext* shared = &context;
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit* serverName = AddRow(form, u"Server&name"_s);
    binder.Required(serverName, [shared]() -> QString& { return shared->Server().ServerName; },
                    context.Editor.Settings().DefaultServerConfig().ServerName);
    QLineEdit* port = AddNumberRow(form, u"&Port"_s);
    port->setObjectName(u"edPort"_s);
    binder.Number(port, TNumberField::ServerPort, [shared]() -> std::int32_t& { return shared->Server().Port; });
    binder.Secret(AddPasswordRow(form, u"Pass&word"_s), [shared]() -> TSecret& { return shared->Server().Password; });
    binder.Secret(AddPasswordRow(form, u"&Admin password"_s),
                  [shared]() -> TSecret& { return shared->Server().AdminPassword; });
    binder.Text(AddRow(form, u"Compet&ition name"_s), [shared]() -> QString& { return shared->Server().CompetitionName; });
    binder.Secret(AddPasswordRow(form, u"Competition passw&ord"_s),
                  [shared]() -> TSecret& { return shared->Server().CompetitionPassword; });
    binder.Number(AddNumberRow(form, u"Max pin&g (ms)"_s), TNumberField::MaxPing,
                  [shared]() -> std::int32_t& { return shared->Server().MaxPing; });
    binder.Number(AddNumberRow(form, u"&Join time limit (minutes)"_s), TNumberField::JoinTimeLimit,
                  [shared]() -> std::int32_t& { return shared->Server().JoinTimeLimit; });
    binder.Number(AddNumberRow(form, u"Ma&x players"_s), TNumberField::MaxPlayers,
                  [shared]() -> std::int32_t& { return shared->Server().MaxPlayers; });
    binder.Number(AddNumberRow(form, u"Min pla&yers"_s), TNumberField::MinPlayers,
                  [shared]() -> std::int32_t& { return shared->Server().MinPlayers; });
    binder.Text(AddRow(form, u"Advertice &manual IP"_s),
                [shared]() -> QString& { return shared->Server().AdvertiseManualIP; });
    binder.Check(AddCheck(layout, u"Advertice server on we&b"_s),
                 [shared]() -> bool& { return shared->Server().AdvertiseOnWeb; });
    binder.Check(AddCheck(layout, u"Allow clients to save &flightplan"_s),
                 [shared]() -> bool& { return shared->Server().AllowClientsToSaveFlightPlan; });
    layout->addStretch();
    QLabel* note = WarningLabel();
    // Created last but inserted at index 0, so that the note stands above the fields. It is then a
    // direct child of the tab, like the controls that the loop below switches.
    layout->insertWidget(0, note);
    context.Enablers.push_back([tab, note](const TSettingsEnabling& on) {
        note->setText(on.ServerSettingsNote);
        note->setVisible(!on.ServerSettingsNote.isEmpty());
        // Fields in the nested form are direct children of the tab too, since a layout places its
        // widgets under the widget it is installed on. Disabling a child also covers what lies
        // inside it, so no deeper search is needed. The note is left out to stay enabled beside
        // disabled fields.
        for (QWidget* child : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != note) {
                child->setEnabled(on.ServerSettings);
            }
        }
    });
    return tab;
}

// The plain options are bound to ServerBinder, but the list of other servers is kept by hand: fill
// reads the ticks from the editor and the itemChanged handler writes them back one at a time.
QWidget* CreatePendrelTab(TSettingsPageContext& context)
{
    TSettingsBinder& binder = context.ServerBinder;
    TSettingsEditor& editor = context.Editor;
    TfrmSettings& dialog = context.Dialog;
    TSettingsPageContext* shared = &context;
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    binder.Check(AddCheck(layout, u"Automatic Start procedure"_s),
                 [shared]() -> bool& { return shared->Server().AutomaticStart; });
    binder.Check(AddCheck(layout, u"Reset Stopjoin time when first user connects"_s),
                 [shared]() -> bool& { return shared->Server().ResetStopJoinWithFirstUser; });
    binder.Check(AddCheck(layout, u"Show on alternative serverlist"_s),
                 [shared]() -> bool& { return shared->Server().UseAlternativeServerlist; });
    binder.Check(AddCheck(layout, u"Hide Serverwindow"_s), [shared]() -> bool& { return shared->Server().HideWindow; });
    binder.Check(AddCheck(layout, u"Play sound at start and stop of the server "_s),
                 [shared]() -> bool& { return shared->Server().UseSound; });
    auto* soundForm = new QFormLayout;
    layout->addLayout(soundForm);
    QLineEdit* sound = AddRow(soundForm, u"Sound file:"_s);
    binder.Text(sound, [shared]() -> QString& { return shared->Server().SoundFile; });
    binder.Check(AddCheck(layout, u"Start a external application after the end of a flight"_s),
                 [shared]() -> bool& { return shared->Server().StartExternalProg; });
    auto* programForm = new QFormLayout;
    layout->addLayout(programForm);
    QLineEdit* program = AddRow(programForm, u"Application:"_s);
    QLineEdit* parameter = AddRow(programForm, u"Parameter:"_s);
    binder.Text(program, [shared]() -> QString& { return shared->Server().ExternalProg; });
    binder.Text(parameter, [shared]() -> QString& { return shared->Server().ExternalProgParam; });
    binder.Check(AddCheck(layout, u"Enable competition mode for this server"_s),
                 [shared]() -> bool& { return shared->Server().EnableCompetition; });
    layout->addWidget(new QLabel(u"Servers which will be allowed to start this server in competition mode:"_s));
    auto* others = new QListWidget;
    others->setObjectName(u"lstCompetitionServers"_s);
    layout->addWidget(others);
    auto fill = [others, &editor, &dialog] {
        // The items are changed after they are in the list, so setting data, flags and check state
        // would emit itemChanged and be written back to the editor as if the user had ticked them.
        const QSignalBlocker blocker(others);
        others->clear();
        for (int i = 0; i < editor.ServerCount(); ++i) {
            const TDedicatedServerConfig& server = editor.Config().DedicatedServers[static_cast<std::size_t>(i)];
            // Leaving out the selected server shifts the rows: with servers A, B, C and B
            // selected, C is server 2 but row 1. Row numbers are therefore no server indexes here,
            // and each item carries its server's path to identify it.
            if (i == dialog.SelectedServer()) {
                continue;
            }
            auto* item = new QListWidgetItem(server.DisplayName, others);
            item->setData(Qt::UserRole, server.Path);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(editor.IsCompetitionServer(dialog.SelectedServer(), server.Path) ? Qt::Checked
                                                                                               : Qt::Unchecked);
        }
    };
    context.Refreshers.push_back(fill);
    QObject::connect(others, &QListWidget::itemChanged, tab, [&editor, &dialog](QListWidgetItem* item) {
        editor.SetCompetitionServer(dialog.SelectedServer(), item->data(Qt::UserRole).toString(),
                                    item->checkState() == Qt::Checked);
    });
    // The check boxes that go with these fields are not switched here, so an option that is off
    // can still be turned on.
    context.Enablers.push_back([sound, program, parameter, others](const TSettingsEnabling& on) {
        sound->setEnabled(on.SoundFile);
        program->setEnabled(on.ExternalProgram);
        parameter->setEnabled(on.ExternalProgram);
        others->setEnabled(on.CompetitionServers);
    });
    return tab;
}

} // namespace

// The tabs are filled by separate functions but share context.ServerBinder, so both edit the same
// selected server.
QWidget* CreateServerPage(TSettingsPageContext& context)
{
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    auto* tabs = new QTabWidget;
    tabs->setObjectName(u"pgcServer"_s);
    tabs->addTab(CreateHostTab(context), u"Server Settings"_s);
    tabs->addTab(CreatePendrelTab(context), u"Pendrel Server Settings"_s);
    layout->addWidget(tabs);
    return page;
}
