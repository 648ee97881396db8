// The pages of remote control and publishing: the magic file, the Condor Club task database and the
// server lists.

#include "widgets/settings/SettingsDialog.h"
#include "widgets/settings/SettingsLayout.h"
#include "widgets/settings/SettingsPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

// The radio buttons are added at separate points so that the path row and the FTP rows stand
// beneath the choice they belong to. Their ids are MagicFileLocation values, so a choice goes into
// magic.Location without translation.
QWidget* CreateMagicFilePage(TSettingsPageContext& context)
{
    TMagicFileConfig& magic = context.Config().MagicFile;
    TSettingsBinder& binder = context.Binder;
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    auto* locations = new QButtonGroup(page);
    // Locals are captured by reference, which holds only while this function runs, so this lambda
    // must not be stored or connected to a signal.
    auto addLocation = [&](const QString& caption, int id) {
        auto* radio = new QRadioButton(caption);
        locations->addButton(radio, id);
        layout->addWidget(radio);
    };
    addLocation(u"Pendrel directory"_s, static_cast<int>(MagicFileLocation::SettingsDirectory));
    addLocation(u"Other directory"_s, static_cast<int>(MagicFileLocation::LocalDirectory));
    auto* pathRow = new QHBoxLayout;
    layout->addLayout(pathRow);
    auto* path = new QLineEdit;
    pathRow->addWidget(path, 1);
    QPushButton* choose = AddButton(pathRow, u"..."_s);
    binder.Text(path, [&magic]() -> QString& { return magic.LocalPath; });
    QObject::connect(choose, &QPushButton::clicked, page, [&dialog, &magic, path] {
        const QString folder = dialog.ChooseFolder(u"Other directory"_s, magic.LocalPath);
        if (!folder.isEmpty()) {
            magic.LocalPath = QDir::toNativeSeparators(folder);
            path->setText(magic.LocalPath);
        }
    });
    addLocation(u"FTP directory"_s, static_cast<int>(MagicFileLocation::Ftp));
    // Bound after the third addLocation, when the group holds all of its buttons.
    binder.Choice(locations, [&magic] { return magic.Location; }, [&magic](int value) { magic.Location = value; });
    // One parent for the FTP rows and their check box, so that a single setEnabled switches them
    // together.
    auto* ftp = new QWidget;
    auto* ftpLayout = new QVBoxLayout(ftp);
    layout->addWidget(ftp);
    AddFtpAccountRows(binder, ftpLayout, magic.FTPConfig);
    binder.Check(AddCheck(ftpLayout, u"Leave connection open (saves some time when checking)"_s),
                 [&magic]() -> bool& { return magic.LeaveFTPOpen; });
    context.Enablers.push_back([path, choose, ftp](const TSettingsEnabling& on) {
        path->setEnabled(on.MagicLocalPath);
        choose->setEnabled(on.MagicLocalPath);
        ftp->setEnabled(on.MagicFtp);
    });
    return page;
}

QWidget* CreateCondorClubPage(TSettingsPageContext& context)
{
    TCTDBConfig& ctdb = context.Config().CTDB;
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    context.Binder.Check(AddCheck(layout, u"Use Condor Club Tasks Database features"_s),
                         [&ctdb]() -> bool& { return ctdb.UseCTDB; });
    context.Binder.Check(AddCheck(layout, u"Ignore Condor Club server crawler"_s),
                         [&ctdb]() -> bool& { return ctdb.HideServerCrawler; });
    // The target "#" is a dummy: the label does not open links by itself, and the linkActivated
    // handler takes the user to the other page.
    auto* link = new QLabel(u"<a href=\"#\">Show a message when join time is over</a>"_s);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(link, &QLabel::linkActivated, page, [&dialog] { dialog.ShowPage(TSettingsPage::AutomaticText); });
    layout->addWidget(link);
    return page;
}

namespace {

// The cells must keep the order of the header labels in CreateServerlistPage. Both fill and the
// enabler there use this row, so a new column needs a label there and a cell here.
QStringList ServerlistRow(const TAlternateServerListRecord& list)
{
    auto yes = [](bool on) { return on ? u"Yes"_s : u"No"_s; };
    return {TPendrelConfigFile::GetAlternativeServerlistType(list.FileType),
            list.Server,
            list.HandlingFile,
            yes(list.UseUsers),
            yes(list.UseEvents),
            yes(list.UseTalk),
            yes(list.UseCTDB),
            QString::number(list.ReportDelay)};
}

} // namespace

// The index of the selected list is held by the dialog. select stores it and loads the fields,
// fill rebuilds the rows from the configuration, and the enabler rewrites their texts in place.
// The fields write directly into the selected record.
QWidget* CreateServerlistPage(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    TSettingsEditor& editor = context.Editor;
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    context.Binder.Check(AddCheck(layout, u"Use an alternative Serverlist"_s),
                         [&c]() -> bool& { return c.AlternateServerlist.UseIt; });
    auto* lists = new QTreeWidget;
    lists->setObjectName(u"lstServerlists"_s);
    lists->setRootIsDecorated(false);
    lists->setHeaderLabels({u"Type"_s, u"Location"_s, u"Process file"_s, u"Users"_s, u"Events"_s, u"Talking"_s,
                            u"CTDB"_s, u"Delay"_s});
    // The columns from Users to Delay, 3 to 7, hold short values and shrink to fit, which leaves
    // the room to the first three.
    for (int column = 3; column < lists->columnCount(); ++column) {
        lists->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    layout->addWidget(lists);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    QPushButton* add = AddButton(buttons, u"&Add"_s);
    QPushButton* remove = AddButton(buttons, u"&Delete"_s);
    buttons->addStretch();

    QGroupBox* selected = AddGroup(layout, u"Selected serverlist"_s);
    auto* form = new QFormLayout(selected);
    // The selected list's fields have a binder of their own, loaded when the selection changes.
    auto* binder = new TSettingsBinder(page, [&dialog] { dialog.Changed(); }, dialog.ShowMessage);
    // Needs a selected list, as -1 would be cast to a huge index. The record is looked up on each
    // call, so the lambdas stay correct when lists are added or deleted or another one is
    // selected.
    auto list = [&c, &dialog]() -> TAlternateServerListRecord& {
        return c.AlternateServerlist.Serverlists[static_cast<std::size_t>(dialog.SelectedServerlist())];
    };
    auto* type = new QComboBox;
    type->addItems({u"PHP file"_s, u"Local file"_s});
    form->addRow(u"Type"_s, type);
    binder->Choice(type, [list] { return list().FileType; }, [list](int value) { list().FileType = value; });
    // The spin box is outside the binder: select sets its value and the valueChanged handler
    // stores it.
    auto* delay = new QSpinBox;
    delay->setRange(0, 10);
    delay->setSuffix(u" minutes"_s);
    form->addRow(u"Delay"_s, delay);
    QLineEdit* location = AddRow(form, u"Location"_s);
    location->setObjectName(u"edServerlistLocation"_s);
    binder->Text(location, [list]() -> QString& { return list().Server; });
    binder->Text(AddRow(form, u"Process file"_s), [list]() -> QString& { return list().HandlingFile; });
    auto* publish = new QHBoxLayout;
    form->addRow(publish);
    binder->Check(AddCheck(publish, u"Publish users"_s), [list]() -> bool& { return list().UseUsers; });
    binder->Check(AddCheck(publish, u"Publish events"_s), [list]() -> bool& { return list().UseEvents; });
    binder->Check(AddCheck(publish, u"Publish talk"_s), [list]() -> bool& { return list().UseTalk; });
    binder->Check(AddCheck(publish, u"Publish Condor-Club ID"_s), [list]() -> bool& { return list().UseCTDB; });

    auto fill = [lists, &c, &dialog] {
        // clear would otherwise emit currentItemChanged with no item, and the handler would call
        // select(-1) and lose the selection that is to be restored.
        const QSignalBlocker blocker(lists);
        lists->clear();
        for (const TAlternateServerListRecord& entry : c.AlternateServerlist.Serverlists) {
            new QTreeWidgetItem(lists, ServerlistRow(entry));
        }
        // If the lists have become fewer, a selection of 3 with three rows becomes -1;
        // topLevelItem then gives null, which leaves no row current.
        if (dialog.SelectedServerlist() >= lists->topLevelItemCount()) {
            dialog.SetSelectedServerlist(-1);
        }
        lists->setCurrentItem(lists->topLevelItem(dialog.SelectedServerlist()));
    };
    auto select = [&dialog, binder, delay, list](int row) {
        dialog.SetSelectedServerlist(row);
        if (row >= 0) {
            binder->Load();
            // Keeps setValue from emitting valueChanged, which would write the number straight
            // back and report a change. setValue also keeps to the range: a stored 15 would show
            // as 10, and the record keeps 15 until the user changes the box.
            const QSignalBlocker blocker(delay);
            delay->setValue(list().ReportDelay);
        }
        dialog.Changed();
    };
    QObject::connect(delay, &QSpinBox::valueChanged, page, [&dialog, list](int value) {
        if (dialog.SelectedServerlist() >= 0) {
            list().ReportDelay = value;
            dialog.Changed();
        }
    });
    context.Refreshers.push_back(fill);
    QObject::connect(lists, &QTreeWidget::currentItemChanged, page,
                     [lists, select](QTreeWidgetItem* item) { select(lists->indexOfTopLevelItem(item)); });
    QObject::connect(add, &QPushButton::clicked, page, [&editor, fill, select] {
        // select runs before fill so that fill makes the new row current; the blocker in fill
        // keeps that from calling select again.
        const int row = editor.AddServerlist();
        select(row);
        fill();
    });
    QObject::connect(remove, &QPushButton::clicked, page, [&dialog, &editor, fill, select] {
        editor.DeleteServerlist(dialog.SelectedServerlist());
        // The selection is dropped because the old index would now mean the next list or lie past
        // the end: with lists 0 and 1, deleting 1 leaves no list 1.
        select(-1);
        fill();
    });
    // Edits of the selected list show in its row at once.
    context.Enablers.push_back([lists, &c, add, remove, selected](const TSettingsEnabling& on) {
        // Until fill runs, the tree can have fewer or more rows than there are lists, for instance
        // one too few right after adding, so the loop stops at the shorter.
        for (int i = 0; i < lists->topLevelItemCount() && i < static_cast<int>(c.AlternateServerlist.Serverlists.size());
             ++i) {
            const QStringList row = ServerlistRow(c.AlternateServerlist.Serverlists[static_cast<std::size_t>(i)]);
            for (int column = 0; column < row.size(); ++column) {
                lists->topLevelItem(i)->setText(column, row[column]);
            }
        }
        lists->setEnabled(on.Serverlists);
        add->setEnabled(on.Serverlists);
        remove->setEnabled(on.SelectedServerlist);
        selected->setEnabled(on.SelectedServerlist);
    });
    return page;
}
