/*
 * Builds the tabbed form for a flight plan's settings and keeps it in step with a
 * TFPLSettingsEditor, which holds the values. While the tabs are built, helpers register widgets
 * by setting in fBindings, fSwitches and fNotes. A click goes from the widget to the editor, then
 * Changed reads the editor back into the registered widgets and calls OnChanged; typing skips that
 * reading back until the field is left. Signals that also fire when code sets a value check
 * fRefreshing, so showing a value does not write it back. Without an editor the bound controls are
 * disabled.
 */
#include "FPLSettingsView.h"

#include "widgets/dialogs/ShowVariablesDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

using S = TFPLSetting;

// Side of the square switch image in pixels. The tick, server and bar in SwitchIcon use fixed
// coordinates that fit 18, and just the circle is computed from this constant, so a new size means
// redrawing those shapes too.
constexpr int kSwitchSize = 18;
constexpr int kNumberWidth = 70;

// The switch images: a green tick for THIS, a grey server for SERVER, a red bar when unusable.
QIcon SwitchIcon(TSwitchState state)
{
    QPixmap picture(kSwitchSize, kSwitchSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the pen, which is drawn half outside the shape: with 18 the box
    // runs from 1.5 to 16.5, and a 1.5 wide outline stays inside the picture.
    const QRectF box(1.5, 1.5, kSwitchSize - 3, kSwitchSize - 3);
    switch (state) {
    case TSwitchState::This:
        painter.setPen(QPen(QColor(0, 110, 0), 1.5));
        painter.setBrush(QColor(120, 210, 120));
        painter.drawEllipse(box);
        painter.setPen(QPen(Qt::white, 2.2));
        painter.drawPolyline(QPolygonF({QPointF(5, 9.5), QPointF(8, 12.5), QPointF(13, 5.5)}));
        break;
    case TSwitchState::Server:
        painter.setPen(QPen(QColor(90, 90, 90), 1.2));
        painter.setBrush(QColor(215, 215, 215));
        painter.drawRect(QRectF(4, 2.5, 10, 13));
        painter.drawLine(QPointF(6, 6), QPointF(12, 6));
        painter.drawLine(QPointF(6, 9), QPointF(12, 9));
        break;
    case TSwitchState::Unusable:
        painter.setPen(QPen(QColor(160, 0, 0), 1.5));
        painter.setBrush(QColor(240, 170, 170));
        painter.drawEllipse(box);
        painter.setPen(QPen(Qt::white, 2.2));
        painter.drawLine(QPointF(5, 9), QPointF(13, 9));
        break;
    }
    return QIcon(picture);
}

QString Name(TFPLSetting setting) { return TFPLSettingsEditor::Name(setting); }

// Column plan shared by the Add helpers: 0 holds the switch, 1 the caption, 2 the stretching
// input, and 3 is spare for something beside the input, such as a Default button. Inputs that need
// no neighbour span columns 2 and 3; checks, radios and notes span 1 to 3.
QGridLayout* Grid(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    grid->setColumnStretch(2, 1);
    grid->setHorizontalSpacing(8);
    return grid;
}

// Gives the spare height to an empty row below the last one, so the rows above stay together at
// the top. Call it last: setting the stretch makes the grid grow, so a row added afterwards would
// land below the gap.
void Finish(QGridLayout* grid) { grid->setRowStretch(grid->rowCount(), 1); }

} // namespace

TFPLSettingsView::TFPLSettingsView(QWidget* parent) : QWidget(parent)
{
    fTabs = new QTabWidget(this);
    fTabs->setObjectName(u"pgcFlightplan"_s);
    fTabs->addTab(CreateServerTab(), u"Dedicated Server"_s);
    // The tabs appear in the order of these calls. The pages are created without a parent; addTab
    // takes them over.
    fTabs->addTab(CreateFlightTab(), u"Flight settings"_s);
    fTabs->addTab(CreateLogfileTab(), u"Logfile"_s);
    fTabs->addTab(CreateCompetitionTab(), u"Competition"_s);
    fTabs->addTab(CreateTextTab(), u"Automatic Text"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fTabs);
    // Has to come after the tabs are built, because Refresh uses the event list and text widgets
    // that CreateTextTab creates.
    Refresh();
}

// --- building ---

QToolButton* TFPLSettingsView::SwitchButton(TFPLSetting setting)
{
    auto* button = new QToolButton;
    button->setObjectName(u"sw"_s + Name(setting));
    button->setAutoRaise(true);
    button->setIconSize(QSize(kSwitchSize, kSwitchSize));
    connect(button, &QToolButton::clicked, this, [this, setting] {
        if (fEditor) {
            fEditor->Flip(setting);
            Changed();
        }
    });
    fSwitches[setting] = button;
    return button;
}

// Returns the setting's entry, creating it on first use, so helpers can add an edit, a check, a
// group or extra widgets in whatever order suits the layout. A setting with no entry here is not
// touched by the first loop of Refresh.
TFPLSettingsView::TBinding& TFPLSettingsView::Binding(TFPLSetting setting)
{
    TBinding& binding = fBindings[setting];
    binding.Setting = setting;
    return binding;
}

QLineEdit* TFPLSettingsView::BindEdit(TFPLSetting setting, QLineEdit* edit)
{
    edit->setObjectName(u"ed"_s + Name(setting));
    Binding(setting).Edit = edit;
    // textEdited fires for the operator's typing but not for setText, so no fRefreshing check is
    // needed. The handler tells OnChanged directly instead of going through Changed, so the field
    // is not rewritten under the cursor if the editor's text differs from what has been typed so
    // far.
    connect(edit, &QLineEdit::textEdited, this, [this, setting](const QString& text) {
        if (fEditor) {
            fEditor->SetText(setting, text);
            if (OnChanged) {
                OnChanged();
            }
        }
    });
    // Comes on Return or when the field loses focus, which is when the entry is judged and the
    // view brought up to date.
    connect(edit, &QLineEdit::editingFinished, this, [this, setting] { LeaveField(setting); });
    return edit;
}

QCheckBox* TFPLSettingsView::BindCheck(TFPLSetting setting, QCheckBox* check)
{
    check->setObjectName(u"chk"_s + Name(setting));
    Binding(setting).Check = check;
    // Unlike textEdited, toggled also fires for setChecked. Without the fRefreshing test, Refresh
    // would store values back into the editor and start another Refresh from inside its own loop.
    connect(check, &QCheckBox::toggled, this, [this, setting](bool checked) {
        if (fEditor && !fRefreshing) {
            fEditor->SetChecked(setting, checked);
            Changed();
        }
    });
    return check;
}

// Adds one row with switch, caption and edit. An empty unit gives an edit over the full width; any
// other unit, even a single blank, gives a narrow number field followed by the unit label.
QLineEdit* TFPLSettingsView::AddEdit(QGridLayout* grid, TFPLSetting setting, const QString& caption,
                                     const QString& unit)
{
    // Taken once, before anything is added, because adding to this row raises rowCount. With a
    // count of 4 the widgets go to row 4 and the next helper gets row 5.
    const int row = grid->rowCount();
    grid->addWidget(SwitchButton(setting), row, 0);
    auto* label = new QLabel(caption);
    grid->addWidget(label, row, 1);
    auto* edit = BindEdit(setting, new QLineEdit);
    label->setBuddy(edit);
    // Widgets in Others have no value of their own; Refresh enables and disables them together
    // with the input.
    Binding(setting).Others.push_back(label);
    if (unit.isEmpty()) {
        grid->addWidget(edit, row, 2, 1, 2);
        return edit;
    }
    edit->setMaximumWidth(kNumberWidth);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(edit);
    auto* unitLabel = new QLabel(unit);
    unitRow->addWidget(unitLabel, 1);
    Binding(setting).Others.push_back(unitLabel);
    grid->addLayout(unitRow, row, 2, 1, 2);
    return edit;
}

QCheckBox* TFPLSettingsView::AddCheck(QGridLayout* grid, TFPLSetting setting, const QString& caption)
{
    const int row = grid->rowCount();
    grid->addWidget(SwitchButton(setting), row, 0);
    auto* check = BindCheck(setting, new QCheckBox(caption));
    grid->addWidget(check, row, 1, 1, 3);
    return check;
}

// Adds a column of radio buttons whose position is the stored value: the first caption is 0, the
// second 1, and so on. Inserting or reordering captions therefore changes what the saved numbers
// mean.
QButtonGroup* TFPLSettingsView::AddChoices(QGridLayout* grid, TFPLSetting setting, const QStringList& captions)
{
    const int row = grid->rowCount();
    grid->addWidget(SwitchButton(setting), row, 0, Qt::AlignTop);
    // A button group is neither a widget nor part of a layout, so it needs this view as its parent
    // to be deleted with it.
    auto* group = new QButtonGroup(this);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i]);
        radio->setObjectName(u"rb"_s + Name(setting) + QString::number(i));
        group->addButton(radio, i);
        column->addWidget(radio);
    }
    grid->addLayout(column, row, 1, 1, 3);
    Binding(setting).Group = group;
    // idClicked comes from a click and not from setChecked, so Refresh can select a radio without
    // a guard here. Clicking the third choice, for example, calls SetNumber with 2.
    connect(group, &QButtonGroup::idClicked, this, [this, setting](int id) {
        if (fEditor) {
            fEditor->SetNumber(setting, id);
            Changed();
        }
    });
    return group;
}

// Adds a line of text below the row added last, so call it right after the AddEdit it belongs to.
// The label starts empty and gets its text from the editor's Note in Refresh. It is not part of
// the binding, so it is not greyed out when the setting is.
QLabel* TFPLSettingsView::AddNote(QGridLayout* grid, TFPLSetting setting)
{
    auto* note = new QLabel;
    note->setObjectName(u"lblNote"_s + Name(setting));
    note->setStyleSheet(u"color: maroon;"_s);
    grid->addWidget(note, grid->rowCount(), 1, 1, 3);
    fNotes[setting] = note;
    return note;
}

QWidget* TFPLSettingsView::CreateServerTab()
{
    auto* tab = new QWidget;
    QGridLayout* grid = Grid(tab);
    AddEdit(grid, S::ServerName, u"Servername:"_s);
    // The echo mode changes just what is drawn; the editor still receives the characters as typed.
    AddEdit(grid, S::Password, u"Password:"_s)->setEchoMode(QLineEdit::Password);
    AddEdit(grid, S::AdminPassword, u"Admin password:"_s)->setEchoMode(QLineEdit::Password);
    AddEdit(grid, S::MaxPing, u"Max ping:"_s, u"ms"_s);
    // The unit is a blank on purpose: it selects the narrow number field of AddEdit without
    // showing a unit.
    AddEdit(grid, S::MinPlayers, u"Min players:"_s, u" "_s);
    AddEdit(grid, S::MaxPlayers, u"Max players:"_s, u" "_s);
    AddCheck(grid, S::AdvertiseOnWeb, u"Advertise on web"_s);
    AddCheck(grid, S::AllowSaveFlightplan, u"Allow clients to save flightplan"_s);
    Finish(grid);
    return tab;
}

QWidget* TFPLSettingsView::CreateFlightTab()
{
    auto* tab = new QWidget;
    QGridLayout* grid = Grid(tab);
    AddEdit(grid, S::JoinTimeLimit, u"Join time limit:"_s, u"Minutes (Enter \"inf\" for no join time limit)"_s);
    AddEdit(grid, S::RaceStart, u"Racestart:"_s, u"minutes"_s);
    AddNote(grid, S::RaceStart);
    AddEdit(grid, S::TimeWindow, u"Time window:"_s, u"minutes"_s);
    AddNote(grid, S::TimeWindow);
    AddCheck(grid, S::AutomaticStart, u"Automatic start procedure"_s);
    AddCheck(grid, S::ResetStopJoinWithFirstUser, u"Reset stopjoin time when first user connects"_s);
    AddCheck(grid, S::UseVoteKick, u"Use the VoteForKick feature - enables command \"startvotekick <user>\""_s);
    AddEdit(grid, S::FlightDescription, u"Flightdescription:"_s);
    AddNote(grid, S::FlightDescription);
    Finish(grid);
    return tab;
}

QWidget* TFPLSettingsView::CreateLogfileTab()
{
    auto* tab = new QWidget;
    auto* columns = new QHBoxLayout(tab);
    auto* left = new QWidget;
    QGridLayout* grid = Grid(left);
    grid->setContentsMargins(0, 0, 0, 0);
    AddCheck(grid, S::UseLogfile, u"Save Pendrel logfile"_s);
    AddCheck(grid, S::SaveEventsOnly, u"Save events only"_s);
    AddCheck(grid, S::SaveAsCSV, u"Save as CSV"_s);
    AddCheck(grid, S::DontSaveEmptyLogs, u"Don't save empty logs"_s);
    const int checkRow = grid->rowCount();
    grid->addWidget(SwitchButton(S::CheckServerlist), checkRow, 0);
    grid->addWidget(BindCheck(S::CheckServerlist, new QCheckBox(u"Check Server on serverlist for"_s)), checkRow, 1);
    // The edit is a setting of its own without a switch button. Refresh still asks the editor for
    // the switch state of CheckServerlistFor, not of CheckServerlist, to decide whether it is
    // enabled.
    grid->addWidget(BindEdit(S::CheckServerlistFor, new QLineEdit), checkRow, 2, 1, 2);
    for (const auto& [setting, caption] : {std::pair{S::LogFileName, u"Logfile Filename:"_s},
                                           std::pair{S::DSResultFileName, u"Pendrel Raceresult Filename:"_s}}) {
        QLineEdit* edit = AddEdit(grid, setting, caption);
        // AddEdit has just filled the last row, so its index is one less than the count.
        const int row = grid->rowCount() - 1;
        // The default button takes the last column of the edit's row.
        grid->removeWidget(edit);
        grid->addWidget(edit, row, 2);
        auto* reset = new QPushButton(u"Default"_s);
        reset->setObjectName(u"btnDefault"_s + Name(setting));
        reset->setToolTip(u"Puts the default filename back."_s);
        Binding(setting).Others.push_back(reset);
        grid->addWidget(reset, row, 3);
        // The init-capture copies the setting into the handler, which runs long after the loop and
        // its list of pairs are gone.
        connect(reset, &QPushButton::clicked, this, [this, setting = setting] {
            if (fEditor) {
                // The edit is not written here: the editor changes its value and the refresh in
                // Changed brings the new filename into the field.
                fEditor->PutBackDefault(setting);
                Changed();
            }
        });
    }
    auto* variables = new QPushButton(u"Show Variables"_s);
    variables->setObjectName(u"btnShowVariables"_s);
    connect(variables, &QPushButton::clicked, this, [this] {
        auto* dialog = new TfrmShowVariables(this);
        // The modality has to be set before show to take effect. show returns at once, so the
        // handler does not wait for the dialog, while input to the window behind it is blocked.
        dialog->setWindowModality(Qt::WindowModal);
        dialog->show();
    });
    grid->addWidget(variables, grid->rowCount(), 2, 1, 2, Qt::AlignRight);
    Finish(grid);
    columns->addWidget(left, 1);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* send = new QGroupBox(u"Send"_s);
    QGridLayout* sendGrid = Grid(send);
    AddChoices(sendGrid, S::LogfileSendOption,
               {u"Don't send the logfile to email or ftp account"_s, u"Send the logfile to the Email account"_s,
                u"Send the logfile to the FTP account"_s, u"Send the logfile to the Email and FTP account"_s});
    rightLayout->addWidget(send);
    auto* accounts = new QTabWidget;
    accounts->setObjectName(u"pgcSendSettings"_s);
    auto* mail = new QWidget;
    QGridLayout* mailGrid = Grid(mail);
    AddEdit(mailGrid, S::LogMailRecipient, u"Recipient(s):"_s)
        ->setToolTip(u"Separate more than one address with semicolons."_s);
    AddEdit(mailGrid, S::LogMailSubject, u"Subject:"_s);
    auto* attachLabel = new QLabel(u"Add the logs in the email:"_s);
    mailGrid->addWidget(attachLabel, mailGrid->rowCount(), 1, 1, 3);
    AddChoices(mailGrid, S::LogMailAttachment,
               {u"as a attachment"_s, u"in the text"_s, u"as a attachment and in the text"_s});
    // The caption sits in a row of its own above the radios, so it has to be registered here to
    // grey out together with them.
    Binding(S::LogMailAttachment).Others.push_back(attachLabel);
    Finish(mailGrid);
    accounts->addTab(mail, u"Email Settings"_s);
    auto* ftp = new QWidget;
    QGridLayout* ftpGrid = Grid(ftp);
    AddEdit(ftpGrid, S::LogFTPServer, u"FTP Server:"_s);
    AddEdit(ftpGrid, S::LogFTPUsername, u"Login:"_s);
    AddEdit(ftpGrid, S::LogFTPPassword, u"Password:"_s)->setEchoMode(QLineEdit::Password);
    AddEdit(ftpGrid, S::LogFTPDirectory, u"FTP Directory:"_s);
    AddCheck(ftpGrid, S::LogFTPPassive, u"Use passive FTP mode"_s);
    Finish(ftpGrid);
    accounts->addTab(ftp, u"FTP Settings"_s);
    rightLayout->addWidget(accounts, 1);
    columns->addWidget(right, 1);
    return tab;
}

QWidget* TFPLSettingsView::CreateCompetitionTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* once = new QWidget;
    QGridLayout* onceGrid = Grid(once);
    onceGrid->setContentsMargins(0, 0, 0, 0);
    AddCheck(onceGrid, S::RunTaskOnlyOnce, u"Run task only once"_s);
    layout->addWidget(once);

    auto* others = new QGroupBox(u"Using other servers"_s);
    QGridLayout* othersGrid = Grid(others);
    AddChoices(othersGrid, S::UseOtherServers,
               {u"Don't use other servers for this task"_s, u"Start all unused servers at once"_s,
                u"Use unused servers as backup"_s});
    auto* usersRow = new QHBoxLayout;
    auto* before = new QLabel(u"Start another free server when there are "_s);
    auto* users = BindEdit(S::RunOtherServerWithUser, new QLineEdit);
    users->setMaximumWidth(kNumberWidth);
    auto* after = new QLabel(u"users on the server."_s);
    usersRow->addSpacing(24);
    usersRow->addWidget(before);
    usersRow->addWidget(users);
    usersRow->addWidget(after, 1);
    // This replaces the whole list, which loses nothing because BindEdit fills in just the Edit
    // member. Widgets added to the list before this line would be dropped.
    Binding(S::RunOtherServerWithUser).Others = {before, after};
    othersGrid->addLayout(usersRow, othersGrid->rowCount(), 1, 1, 3);
    layout->addWidget(others);

    auto* competition = new QGroupBox(u"Competition on Serverlist"_s);
    QGridLayout* competitionGrid = Grid(competition);
    AddEdit(competitionGrid, S::CompetitionName, u"Competition name:"_s);
    AddEdit(competitionGrid, S::CompetitionPassword, u"Competition password:"_s)->setEchoMode(QLineEdit::Password);
    layout->addWidget(competition);
    layout->addStretch(1);
    return tab;
}

QWidget* TFPLSettingsView::CreateTextTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* eventsRow = new QHBoxLayout;
    lstEvents = new QListWidget;
    lstEvents->setObjectName(u"lstEvents"_s);
    // The row number is the event's index in the editor's calls, so the list has to keep the order
    // of EventNames; sorting it would attach texts to the wrong events.
    lstEvents->addItems(TFPLSettingsEditor::EventNames());
    lstEvents->setMinimumWidth(280);
    eventsRow->addWidget(lstEvents);
    auto* textColumn = new QVBoxLayout;
    auto* captionRow = new QHBoxLayout;
    swEvent = new QToolButton;
    swEvent->setObjectName(u"swEvent"_s);
    swEvent->setAutoRaise(true);
    swEvent->setIconSize(QSize(kSwitchSize, kSwitchSize));
    lblEvent = new QLabel;
    lblEvent->setObjectName(u"lblEvent"_s);
    lblEvent->setWordWrap(true);
    captionRow->addWidget(swEvent, 0, Qt::AlignTop);
    captionRow->addWidget(lblEvent, 1);
    textColumn->addLayout(captionRow);
    mmoEventText = new QPlainTextEdit;
    mmoEventText->setObjectName(u"mmoEventText"_s);
    textColumn->addWidget(mmoEventText, 1);
    auto* loadAll = new QPushButton(u"Load all automated text from Pendrel settings"_s);
    loadAll->setObjectName(u"btnLoadAllTexts"_s);
    textColumn->addWidget(loadAll);
    eventsRow->addLayout(textColumn, 1);
    layout->addLayout(eventsRow, 1);
    connect(lstEvents, &QListWidget::currentRowChanged, this, [this] { ShowEvent(); });
    connect(swEvent, &QToolButton::clicked, this, [this] {
        if (fEditor) {
            fEditor->FlipEvent(lstEvents->currentRow());
            Changed();
        }
    });
    // textChanged also fires for setPlainText, hence the guard; otherwise merely selecting an
    // event would store its shown text as an edit. Only the list marks are refreshed, so the text
    // box is left alone while the operator types.
    connect(mmoEventText, &QPlainTextEdit::textChanged, this, [this] {
        if (fEditor && !fRefreshing) {
            fEditor->SetEventText(lstEvents->currentRow(), mmoEventText->toPlainText());
            RefreshEvents();
            if (OnChanged) {
                OnChanged();
            }
        }
    });
    connect(loadAll, &QPushButton::clicked, this, [this] {
        if (fEditor) {
            fEditor->LoadAllAutomatedTexts();
            Changed();
        }
    });

    auto* periodical = new QGroupBox(u"Periodical text"_s);
    QGridLayout* grid = Grid(periodical);
    // Kept because this block fills two rows by hand: the check and its interval go in this row
    // and the text in the one below. The AddCheck that follows then takes the third.
    const int row = grid->rowCount();
    grid->addWidget(SwitchButton(S::UsePeriodicalText), row, 0);
    auto* everyRow = new QHBoxLayout;
    everyRow->addWidget(BindCheck(S::UsePeriodicalText, new QCheckBox(u"Periodical text every"_s)));
    auto* every = BindEdit(S::PeriodicalTextEvery, new QLineEdit);
    every->setMaximumWidth(kNumberWidth);
    everyRow->addWidget(every);
    auto* minutes = new QLabel(u"Minutes"_s);
    everyRow->addWidget(minutes, 1);
    // Bound to the interval and not to the check box, so the word greys out with the number it
    // follows.
    Binding(S::PeriodicalTextEvery).Others.push_back(minutes);
    grid->addLayout(everyRow, row, 1, 1, 3);
    grid->addWidget(BindEdit(S::PeriodicalText, new QLineEdit), row + 1, 1, 1, 3);
    AddCheck(grid, S::PeriodicalTextStopWhenRace, u"Stop, when Race start"_s);
    layout->addWidget(periodical);
    // Selecting the first row runs ShowEvent through the connection above, so it has to wait until
    // the caption, the switch and the text box exist.
    lstEvents->setCurrentRow(0);
    return tab;
}

// --- showing ---

void TFPLSettingsView::SetEditor(TFPLSettingsEditor* editor)
{
    fEditor = editor;
    Refresh();
}

// Refreshes before it reports, so OnChanged finds the view already showing the new state. The
// whole view is read again because the switches, notes and fields are all answered by the editor
// and one change may affect several.
void TFPLSettingsView::Changed()
{
    Refresh();
    if (OnChanged) {
        OnChanged();
    }
}

// Copies the editor's state into the registered widgets. An input can be used just when its switch
// stands on THIS; in the other states its value is still shown, but greyed out.
void TFPLSettingsView::Refresh()
{
    fRefreshing = true;
    for (auto& [setting, binding] : fBindings) {
        const bool on = fEditor && fEditor->Switch(setting) == TSwitchState::This;
        if (binding.Edit) {
            binding.Edit->setEnabled(on);
            const QString text = fEditor ? fEditor->Text(setting) : QString();
            // Setting the same text again would still move the cursor to the end and drop the
            // selection, so an unchanged field is left alone.
            if (binding.Edit->text() != text) {
                binding.Edit->setText(text);
            }
        }
        if (binding.Check) {
            binding.Check->setEnabled(on);
            binding.Check->setChecked(fEditor && fEditor->Checked(setting));
        }
        if (binding.Group) {
            const int choice = fEditor ? fEditor->Number(setting) : -1;
            for (QAbstractButton* button : binding.Group->buttons()) {
                button->setEnabled(on);
            }
            // No radio has the id -1 used without an editor, so button returns null and the
            // selection stays as it was. The same goes for a number beyond the captions.
            if (QAbstractButton* button = binding.Group->button(choice)) {
                button->setChecked(true);
            }
        }
        for (QWidget* other : binding.Others) {
            other->setEnabled(on);
        }
    }
    for (auto& [setting, button] : fSwitches) {
        const TSwitchState state = fEditor ? fEditor->Switch(setting) : TSwitchState::Unusable;
        button->setIcon(SwitchIcon(state));
        button->setToolTip(fEditor ? fEditor->SwitchHint(setting) : QString());
        button->setEnabled(fEditor != nullptr);
    }
    for (auto& [setting, note] : fNotes) {
        note->setText(fEditor ? fEditor->Note(setting) : QString());
    }
    // Cleared before ShowEvent, which sets and clears the same flag itself. The flag does not
    // nest: calling ShowEvent inside the guarded part would end the protection early.
    fRefreshing = false;
    RefreshEvents();
    ShowEvent();
}

// Marks events that have their own text in bold and, unless the row is the current one, in green.
// The result depends on the current row, so it has to run again when the selection moves;
// ShowEvent sees to that.
void TFPLSettingsView::RefreshEvents()
{
    const int current = lstEvents->currentRow();
    for (int i = 0; i < lstEvents->count(); ++i) {
        QListWidgetItem* item = lstEvents->item(i);
        const bool own = fEditor && fEditor->EventOwnText(i);
        QFont font = item->font();
        font.setBold(own);
        item->setFont(font);
        // An empty brush removes a colour set earlier and gives the item back the list's normal
        // text colour.
        item->setForeground(own && i != current ? QBrush(Qt::darkGreen) : QBrush());
    }
}

// Shows the event of the current list row. The text appears whether or not the event has its own,
// but it can be edited just when it has; flipping the switch is what opens the box.
void TFPLSettingsView::ShowEvent()
{
    const int event = lstEvents->currentRow();
    const bool own = fEditor && fEditor->EventOwnText(event);
    fRefreshing = true;
    const QString text = fEditor ? fEditor->EventText(event) : QString();
    // Skipped for equal text because setPlainText resets the cursor and the undo history, which
    // would disturb the operator whenever something else triggers a refresh.
    if (mmoEventText->toPlainText() != text) {
        mmoEventText->setPlainText(text);
    }
    fRefreshing = false;
    mmoEventText->setEnabled(own);
    lblEvent->setText(fEditor ? fEditor->EventCaption(event) : QString());
    swEvent->setIcon(SwitchIcon(own ? TSwitchState::This : TSwitchState::Server));
    swEvent->setToolTip(own ? u"The flightplan will use THIS option."_s : u"The flightplan will use the SERVER option."_s);
    // currentRow is -1 while no row is selected, and then there is no event to flip.
    swEvent->setEnabled(fEditor != nullptr && event >= 0);
    RefreshEvents();
}

// Lets the editor judge a field when it is left. The answer is a question whether to switch the
// option off, a message, or nothing. When AskYesNo is not set, the question counts as declined and
// the option stays on.
void TFPLSettingsView::LeaveField(TFPLSetting setting)
{
    // Refresh can disable the edit that has the focus; the focus then moves on and editingFinished
    // fires in the middle of the loop. The flag keeps that from being taken for the operator
    // leaving the field.
    if (!fEditor || fRefreshing) {
        return;
    }
    const TFieldLeave leave = fEditor->Leave(setting);
    if (leave.AskToDisable) {
        if (AskYesNo && AskYesNo(leave.Title, leave.Message)) {
            fEditor->DisableEmptyOption(setting);
        }
    } else if (!leave.Message.isEmpty() && ShowMessage) {
        ShowMessage(leave.Title, leave.Message);
    }
    // Runs whatever the answer was, so the field ends up showing the text the editor holds, which
    // may differ from what was typed.
    Changed();
}
