/*
 * Shows a start page, a flight plan page or a list page in one window, on top of fEditor, which
 * holds the open file and does the file work. A command that replaces the open file first settles
 * unsaved changes through LeaveFile, then asks for a name, lets fEditor act, redraws from it and
 * shows the messages it returned. Page, file name and changed state are read from fEditor at each
 * redraw, so a command that alters them must end in ShowPage, ShowList or ShowState. Dialogs go
 * through function members such as AskYesNo and ChooseOpenFile, which can be replaced after
 * construction.
 */
#include "FPLEditorWindow.h"

#include "widgets/FPLSettingsView.h"
#include "widgets/WindowPositionKeeper.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOpenFilter = u"All known files (*.fpl *.sfl);;Flightplan files (*.fpl);;Flightplanlist files (*.sfl)"_s;
const QString kFlightPlanFilter = u"Flightplan (*.fpl);;All Files (*.*)"_s;
const QString kAddFilter = u"Flightplan files (*.fpl);;All files (*.*)"_s;
const QString kListFilter = u"Flightplanlist (*.sfl);;All Files (*.*)"_s;
const QString kSettingsFilter = u"Flightplan settings files (*.pnd *.FPLSettings);;All files (*.*)"_s;
const QString kSettingsTitle = u"Please select a flightplan settings file"_s;
const QString kExit = u"Exit FPLEditor"_s;

// Sets the object name and hands the same pointer back, so that a widget or menu action can be
// created, named and connected in one expression.
template <typename T> T* Named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Bold and 1.4 times the label's own font size: 10 points become 14.
QLabel* TitleLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    return label;
}

// The folder that holds the configuration file, with a closing slash: "/data/app.ini" gives
// "/data/". A relative path is resolved against the current directory.
QString SettingsFolder(const QString& configFile) { return QFileInfo(configFile).absolutePath() + u'/'; }

} // namespace

// Qt::Window makes this a window of its own even when it has a parent, which then still owns it.
TfrmFPLEditor::TfrmFPLEditor(const QString& configFile, const QString& condorDirectory, TFlightPlanUsage usage,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), fEditor(SettingsFolder(configFile), condorDirectory, std::move(usage))
{
    setObjectName(u"frmFPLEditor"_s);
    setWindowTitle(u"Flightplan Editor"_s);
    setMinimumSize(900, 600);
    // An accepted close deletes the object, so a plain pointer to this window must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // These defaults are set before the pages are built. The rest of the class calls the members
    // rather than the Qt dialogs, so assigning another function changes the behaviour everywhere
    // at once.
    ShowMessage = [this](const QString& title, const QString& text) {
        QMessageBox::warning(this, title, text);
    };
    AskYesNo = [this](const QString& title, const QString& text) {
        // Dismissing the box without a choice counts as no.
        return QMessageBox::question(this, title, text) == QMessageBox::Yes;
    };
    ChooseOpenFile = [this](const QString& title, const QString& filter, const QString& folder) {
        // A cancelled file dialog returns an empty name, which the callers take as "do nothing".
        return QFileDialog::getOpenFileName(this, title, folder, filter);
    };
    ChooseOpenFiles = [this](const QString& title, const QString& filter, const QString& folder) {
        return QFileDialog::getOpenFileNames(this, title, folder, filter);
    };
    ChooseSaveFile = [this](const QString& title, const QString& filter, const QString& proposed) {
        return QFileDialog::getSaveFileName(this, title, proposed, filter);
    };

    // The layout has to exist before CreateMenu, which hangs the menu bar on it.
    auto* layout = new QVBoxLayout(this);
    CreateMenu();
    fPages = Named(new QStackedWidget(this), u"pgcPages"_s);
    // The order of these three calls fixes the page indexes, and ShowPage uses the value of
    // TFPLEditorPage as the index. A new page must be added at the matching place in both.
    fPages->addWidget(CreateStartPage());
    fPages->addWidget(CreateFlightPlanPage());
    fPages->addWidget(CreateListPage());
    layout->addWidget(fPages, 1);
    fWindowPosition = std::make_unique<TWindowPositionKeeper>(configFile, this);
    // Comes after all pages are built, since it touches widgets from each of them.
    ShowPage();
}

// Members are destroyed before the QWidget base deletes the child widgets, so fSettingsView
// outlives fEditor for a moment and has to be detached first.
TfrmFPLEditor::~TfrmFPLEditor()
{
    // The view points into the editor's flight plan, which goes with the editor.
    fSettingsView->SetEditor(nullptr);
}

// --- building ---

void TfrmFPLEditor::CreateMenu()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(u"&File"_s);
    file->setObjectName(u"mnuFile"_s);
    connect(Named(file->addAction(u"Open ..."_s), u"mniOpen"_s), &QAction::triggered, this,
            [this] { OpenChosenFile(); });
    connect(Named(file->addAction(u"New flightplan list"_s), u"mniNewList"_s), &QAction::triggered, this,
            [this] { NewList(); });
    mniSave = Named(file->addAction(u"Save"_s), u"mniSave"_s);
    connect(mniSave, &QAction::triggered, this, [this] { Save(); });
    mniSaveAs = Named(file->addAction(u"Save as ..."_s), u"mniSaveAs"_s);
    connect(mniSaveAs, &QAction::triggered, this, [this] { SaveAs(); });
    file->addSeparator();
    connect(Named(file->addAction(u"Exit Flightplan Editor"_s), u"mniExit"_s), &QAction::triggered, this,
            [this] { close(); });
}

QWidget* TfrmFPLEditor::CreateStartPage()
{
    auto* page = Named(new QWidget, u"tsStart"_s);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* text = new QLabel(u"You have to open a flightplan or flightplan list file before you can proceed."_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* open = Named(new QPushButton(u"Open file"_s), u"btnOpenFile"_s);
    connect(open, &QPushButton::clicked, this, [this] { OpenChosenFile(); });
    layout->addWidget(open, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

// Makes the split button of both file pages. Its caption is only a start value, since ShowState
// switches it between saving and leaving. The menu must already have an owner, because setMenu
// does not take it over.
QToolButton* TfrmFPLEditor::SaveButton(const QString& name, const QString& caption, QMenu* menu)
{
    auto* button = Named(new QToolButton, name);
    button->setText(caption);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(160);
    button->setMenu(menu);
    return button;
}

QWidget* TfrmFPLEditor::CreateFlightPlanPage()
{
    auto* page = Named(new QWidget, u"tsFlightplan"_s);
    auto* layout = new QVBoxLayout(page);
    auto* header = new QHBoxLayout;
    header->addWidget(TitleLabel(u"Flightplan"_s));
    lblFlightplanPath = Named(new QLabel, u"lblFlightplanPath"_s);
    lblFlightplanPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(lblFlightplanPath, 1);
    layout->addLayout(header);
    lblInUse = Named(new QLabel, u"lblInUse"_s);
    lblInUse->setStyleSheet(u"color: navy;"_s);
    lblInUse->setWordWrap(true);
    layout->addWidget(lblInUse);
    fSettingsView = new TFPLSettingsView(page);
    // The view calls through this window's members instead of getting copies of them, so a
    // function assigned later reaches the view too.
    fSettingsView->ShowMessage = [this](const QString& title, const QString& text) { ShowMessage(title, text); };
    fSettingsView->AskYesNo = [this](const QString& title, const QString& text) { return AskYesNo(title, text); };
    // An edit in the view can change whether there is something to save, and with it the caption
    // of the save button.
    fSettingsView->OnChanged = [this] { ShowState(); };
    layout->addWidget(fSettingsView, 1);

    auto* buttons = new QHBoxLayout;
    const std::pair<QString, QString> actions[] = {{u"Export settings"_s, u"btnExportSettings"_s},
                                                   {u"Import settings"_s, u"btnImportSettings"_s},
                                                   {u"Delete settings"_s, u"btnDeleteSettings"_s}};
    for (const auto& [caption, name] : actions) {
        auto* button = Named(new QPushButton(caption), name);
        buttons->addWidget(button);
        // The name is copied into the lambda because the array it comes from ends with this
        // method. It also selects the command, so renaming a button in the table without changing
        // the comparisons would send its click to DeleteSettings.
        connect(button, &QPushButton::clicked, this, [this, name = name] {
            if (name == u"btnExportSettings"_s) {
                ExportSettings();
            } else if (name == u"btnImportSettings"_s) {
                ImportSettings();
            } else {
                DeleteSettings();
            }
        });
    }
    buttons->addStretch(1);
    auto* menu = new QMenu(this);
    connect(Named(menu->addAction(u"Save flightplan as"_s), u"mniSaveFlightplanAs"_s), &QAction::triggered, this,
            [this] { SaveFlightPlanAs(); });
    connect(Named(menu->addAction(kExit), u"mniExitFromFlightplan"_s), &QAction::triggered, this, [this] { close(); });
    btnSaveFlightplan = SaveButton(u"btnSaveFlightplan"_s, kExit, menu);
    // The main click saves while there are changes and closes the window otherwise. The decision
    // comes from fEditor and not from the caption, so the caption may be reworded freely.
    connect(btnSaveFlightplan, &QToolButton::clicked, this, [this] {
        if (fEditor.Changed()) {
            Save();
        } else {
            close();
        }
    });
    buttons->addWidget(btnSaveFlightplan);
    layout->addLayout(buttons);
    return page;
}

QWidget* TfrmFPLEditor::CreateListPage()
{
    auto* page = Named(new QWidget, u"tsFlightplanlist"_s);
    auto* layout = new QVBoxLayout(page);
    auto* header = new QHBoxLayout;
    header->addWidget(TitleLabel(u"Flightplanlist"_s));
    lblListPath = Named(new QLabel, u"lblListPath"_s);
    lblListPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(lblListPath, 1);
    layout->addLayout(header);
    auto* body = new QHBoxLayout;
    lvFlightplans = Named(new QTreeWidget, u"lvFlightplans"_s);
    lvFlightplans->setRootIsDecorated(false);
    lvFlightplans->setHeaderLabels({u"Path"_s, u"Distance"_s, u"Landscape"_s});
    // The path column takes the spare width; the last column must not stretch as well, or it would
    // lose the fixed width set below.
    lvFlightplans->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvFlightplans->header()->setStretchLastSection(false);
    lvFlightplans->setColumnWidth(1, 90);
    lvFlightplans->setColumnWidth(2, 160);
    // The move and delete buttons depend on the selected row, so each change of row refreshes
    // them.
    connect(lvFlightplans, &QTreeWidget::currentItemChanged, this, [this] { ShowState(); });
    body->addWidget(lvFlightplans, 1);
    auto* moves = new QVBoxLayout;
    btnUp = Named(new QToolButton, u"btnUp"_s);
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setToolTip(u"Move the flightplan up"_s);
    btnDown = Named(new QToolButton, u"btnDown"_s);
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setToolTip(u"Move the flightplan down"_s);
    connect(btnUp, &QToolButton::clicked, this, [this] { MoveFlightPlan(true); });
    connect(btnDown, &QToolButton::clicked, this, [this] { MoveFlightPlan(false); });
    moves->addStretch(1);
    moves->addWidget(btnUp);
    moves->addWidget(btnDown);
    moves->addStretch(1);
    body->addLayout(moves);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    auto* add = Named(new QPushButton(u"Add flightplan"_s), u"btnAddFlightplan"_s);
    connect(add, &QPushButton::clicked, this, [this] { AddFlightPlans(); });
    btnDeleteFlightplan = Named(new QPushButton(u"Delete flightplan"_s), u"btnDeleteFlightplan"_s);
    connect(btnDeleteFlightplan, &QPushButton::clicked, this, [this] { DeleteFlightPlan(); });
    buttons->addWidget(add);
    buttons->addWidget(btnDeleteFlightplan);
    buttons->addStretch(1);
    auto* menu = new QMenu(this);
    connect(Named(menu->addAction(u"Save flightplanlist as"_s), u"mniSaveListAs"_s), &QAction::triggered, this,
            [this] { SaveListAs(); });
    connect(Named(menu->addAction(u"Delete flightplanlist"_s), u"mniDeleteList"_s), &QAction::triggered, this,
            [this] { DeleteList(); });
    connect(Named(menu->addAction(kExit), u"mniExitFromList"_s), &QAction::triggered, this, [this] { close(); });
    btnSaveList = SaveButton(u"btnSaveList"_s, kExit, menu);
    connect(btnSaveList, &QToolButton::clicked, this, [this] {
        if (fEditor.Changed()) {
            Save();
        } else {
            close();
        }
    });
    buttons->addWidget(btnSaveList);
    layout->addLayout(buttons);
    return page;
}

// --- showing ---

void TfrmFPLEditor::ShowPage()
{
    // The view gets the current plan before its page is shown, so it does not go on pointing to
    // the plan of a file that was left.
    fSettingsView->SetEditor(fEditor.FlightPlan());
    fPages->setCurrentIndex(static_cast<int>(fEditor.Page()));
    ShowList();
    // Needed although ShowList ends the same way: without an open list ShowList returns early and
    // refreshes nothing.
    ShowState();
}

void TfrmFPLEditor::ShowState()
{
    const QString file = QDir::toNativeSeparators(fEditor.FileName());
    // Only the label of the current page gets the path; the other is emptied so that it cannot
    // show an old file.
    lblFlightplanPath->setText(fEditor.Page() == TFPLEditorPage::FlightPlan ? file : QString());
    lblListPath->setText(fEditor.Page() == TFPLEditorPage::FlightPlanList ? file : QString());
    const QString inUse = fEditor.InUseNote();
    lblInUse->setText(inUse);
    lblInUse->setVisible(!inUse.isEmpty());
    const bool changed = fEditor.Changed();
    btnSaveFlightplan->setText(changed ? u"Save flightplan"_s : kExit);
    btnSaveList->setText(changed ? u"Save flightplanlist"_s : kExit);
    const bool open = fEditor.Page() != TFPLEditorPage::Start;
    mniSave->setEnabled(open);
    mniSaveAs->setEnabled(open);
    const int row = SelectedRow();
    // Without a list the count is 0 and the buttons below stay off. With three rows, row 0 can
    // only go down, row 2 only up and row 1 both ways; no selection is -1 and turns all three
    // buttons off.
    const int count = fEditor.List() ? fEditor.List()->Count() : 0;
    btnDeleteFlightplan->setEnabled(row >= 0);
    btnUp->setEnabled(row > 0);
    btnDown->setEnabled(row >= 0 && row < count - 1);
}

// Rebuilds all rows from the list, which also loses the selection. The caller therefore passes the
// row to select afterwards; a number outside the list selects nothing.
void TfrmFPLEditor::ShowList(int selectRow)
{
    lvFlightplans->clear();
    if (!fEditor.List()) {
        return;
    }
    for (const TFlightPlanListRow& row : fEditor.List()->Rows()) {
        auto* item = new QTreeWidgetItem(lvFlightplans, {QDir::toNativeSeparators(row.Path), row.Distance, row.Landscape});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // An unreadable file stays in the list, marked in red, and its landscape text is repeated
        // as the tooltip of the path.
        if (!row.Readable) {
            item->setForeground(0, QBrush(Qt::red));
            item->setForeground(2, QBrush(Qt::red));
            item->setToolTip(0, row.Landscape);
        }
    }
    if (selectRow >= 0 && selectRow < lvFlightplans->topLevelItemCount()) {
        lvFlightplans->setCurrentItem(lvFlightplans->topLevelItem(selectRow));
    }
    ShowState();
}

// The row number in the tree, which matches the position in fEditor's list as long as ShowList has
// run after the last change to that list; -1 when nothing is selected.
int TfrmFPLEditor::SelectedRow() const
{
    QTreeWidgetItem* item = lvFlightplans->currentItem();
    return item ? lvFlightplans->indexOfTopLevelItem(item) : -1;
}

// Shows the messages one after the other and returns whether the operation was done. The default
// message box runs its own event loop until it is closed, so methods that swap the open file
// redraw before they call this.
bool TfrmFPLEditor::Report(const TEditorResult& result)
{
    for (const TEditorMessage& message : result.Messages) {
        ShowMessage(message.Title, message.Text);
    }
    return result.Done;
}

// --- files ---

void TfrmFPLEditor::FinishTyping()
{
    // The save buttons take no focus: a field still being typed in is left first, with its check.
    if (QWidget* field = focusWidget()) {
        // Losing the focus is what makes an input field hand over its text, so fEditor knows the
        // last entry before it is asked about changes or told to save.
        field->clearFocus();
    }
}

// Settles the open file before it is replaced or the window closes. False means the caller must
// stop: the answer could not be carried out, for example, and the current file is still the one to
// work on.
bool TfrmFPLEditor::LeaveFile()
{
    FinishTyping();
    const TUnsavedQuestion question = fEditor.UnsavedQuestion();
    if (question.Topic == TUnsavedQuestion::Kind::None) {
        return true;
    }
    const bool yes = AskYesNo(question.Title, question.Text);
    // A "no" is passed on as well, so that fEditor decides what becomes of the changes in both
    // cases.
    const TEditorResult result = fEditor.AnswerUnsaved(yes);
    ShowPage();
    return Report(result);
}

// Opens a file whose name is already known; the result is false when the old file could not be
// left or the new one was not opened.
bool TfrmFPLEditor::OpenFile(const QString& fileName)
{
    if (!LeaveFile()) {
        return false;
    }
    // The pages let go of the old file before a message box can move the focus.
    const TEditorResult result = fEditor.Open(fileName);
    ShowPage();
    return Report(result);
}

void TfrmFPLEditor::OpenChosenFile()
{
    // The question about unsaved changes comes before the file dialog. Afterwards fEditor.Open is
    // called directly, since going through OpenFile would run LeaveFile a second time.
    if (!LeaveFile()) {
        return;
    }
    const QString fileName =
        ChooseOpenFile(u"Please select a flightplan or flightplanlist file"_s, kOpenFilter, fEditor.StartFolder());
    if (!fileName.isEmpty()) {
        const TEditorResult result = fEditor.Open(fileName);
        ShowPage();
        Report(result);
    }
}

void TfrmFPLEditor::NewList()
{
    if (!LeaveFile()) {
        return;
    }
    // Proposes a name in the start folder. Cancelling creates no list, but an answer already given
    // in LeaveFile stays in effect.
    const QString fileName = ChooseSaveFile(u"Enter the name for the new flightplan list"_s, kListFilter,
                                            QDir(fEditor.StartFolder()).filePath(u"New Flightplanlist.sfl"_s));
    if (!fileName.isEmpty()) {
        const TEditorResult result = fEditor.NewList(fileName);
        ShowPage();
        Report(result);
    }
}

// Saves under the present name by the kind of page; on the start page there is nothing to save.
// The page stays the same, so refreshing the state is enough.
void TfrmFPLEditor::Save()
{
    FinishTyping();
    if (fEditor.Page() == TFPLEditorPage::FlightPlan) {
        Report(fEditor.SaveFlightPlan());
    } else if (fEditor.Page() == TFPLEditorPage::FlightPlanList) {
        Report(fEditor.SaveList());
    }
    ShowState();
}

void TfrmFPLEditor::SaveAs()
{
    FinishTyping();
    if (fEditor.Page() == TFPLEditorPage::FlightPlan) {
        SaveFlightPlanAs();
    } else if (fEditor.Page() == TFPLEditorPage::FlightPlanList) {
        SaveListAs();
    }
}

void TfrmFPLEditor::SaveFlightPlanAs()
{
    // The page's own button menu leads here without passing through SaveAs, so the typing has to
    // be finished here too.
    FinishTyping();
    const QString fileName =
        ChooseSaveFile(u"Enter the new name for this flightplan"_s, kFlightPlanFilter, fEditor.FileName());
    if (!fileName.isEmpty()) {
        Report(fEditor.SaveFlightPlanAs(fileName));
        ShowPage();
    }
}

void TfrmFPLEditor::ExportSettings()
{
    const QString fileName = ChooseSaveFile(kSettingsTitle, kSettingsFilter, fEditor.StartFolder());
    if (!fileName.isEmpty()) {
        // Exporting goes straight from fEditor to the chosen file, and the page is not redrawn.
        Report(fEditor.ExportSettings(fileName));
    }
}

void TfrmFPLEditor::ImportSettings()
{
    const QString fileName = ChooseOpenFile(kSettingsTitle, kSettingsFilter, fEditor.StartFolder());
    if (!fileName.isEmpty()) {
        Report(fEditor.ImportSettings(fileName));
        // Hands the plan to fSettingsView again, so that the fields are set up anew after the
        // import.
        ShowPage();
    }
}

void TfrmFPLEditor::DeleteSettings()
{
    // Asked first, because the settings are in a file of their own that is deleted at once, not at
    // the next save.
    if (AskYesNo(u"Question"_s, u"Do you really want to delete the file with the extra settings?"_s)) {
        Report(fEditor.DeleteSettings());
        ShowPage();
    }
}

void TfrmFPLEditor::SaveListAs()
{
    const QString fileName =
        ChooseSaveFile(u"Enter the new name for this flightplanlist"_s, kListFilter, fEditor.FileName());
    if (!fileName.isEmpty()) {
        Report(fEditor.SaveListAs(fileName));
        ShowState();
        lblListPath->setText(QDir::toNativeSeparators(fEditor.FileName()));
    }
}

void TfrmFPLEditor::DeleteList()
{
    if (AskYesNo(u"Question"_s, u"Do you really want to delete this flightplanlist?"_s)) {
        const TEditorResult result = fEditor.DeleteList();
        // The deleted list must leave the screen before a message box opens, so the page is
        // redrawn first.
        ShowPage();
        Report(result);
    }
}

void TfrmFPLEditor::AddFlightPlans()
{
    if (!fEditor.List()) {
        return;
    }
    const QStringList files = ChooseOpenFiles(u"Please select a flightplan file"_s, kAddFilter, fEditor.StartFolder());
    if (!files.isEmpty()) {
        // Add returns a row number, which becomes the selected row of the rebuilt tree.
        ShowList(fEditor.List()->Add(files));
    }
}

void TfrmFPLEditor::DeleteFlightPlan()
{
    if (fEditor.List() && SelectedRow() >= 0) {
        // The row is read before the deletion because it is needed again for the new selection.
        const int row = SelectedRow();
        fEditor.List()->Delete(row);
        // Selects the row that moved into the gap, or the new last one. Deleting row 2 of three
        // leaves two rows, and min(2, 1) selects row 1; deleting the only row gives min(0, -1), so
        // nothing is selected.
        ShowList(std::min(row, fEditor.List()->Count() - 1));
    }
}

void TfrmFPLEditor::MoveFlightPlan(bool up)
{
    if (fEditor.List() && SelectedRow() >= 0) {
        // The row returned by the move is selected again, so the buttons can be pressed repeatedly
        // to carry on from there.
        ShowList(up ? fEditor.List()->MoveUp(SelectedRow()) : fEditor.List()->MoveDown(SelectedRow()));
    }
}

// Each way out, from the menus, the save buttons or the window frame, passes through here, so
// unsaved changes are asked about in one place. Ignoring the event keeps the window open and also
// prevents its deletion on close.
void TfrmFPLEditor::closeEvent(QCloseEvent* event)
{
    if (!LeaveFile()) {
        event->ignore();
        return;
    }
    event->accept();
}
