/*
 * Shows the scheduler's tasks in a list and edits the selected one on tabs for appointment, series
 * and action. The task data and its rules live in fEditor: Refill copies its form into the
 * widgets, Collect builds a complete form from the widgets and hands it back through Edit, and
 * ShowRows redraws the list from its rows. Filling a widget fires the same signals as the
 * operator's typing, so fLoading marks the time in which the window itself makes changes and
 * Collect must do nothing. Enum values, radio button ids, list indexes and page positions are cast
 * into one another, so their orders must stay in step. Closing goes through fEditor.Close, which
 * can refuse, unless Cancel was pressed.
 */
#include "SchedulerWindow.h"

#include "widgets/WindowPositionKeeper.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Point size of the selected row's font, which ShowRows also makes bold.
constexpr int kSelectedPointSize = 11;
// Fixed width, in pixels, of the short number fields inside the series sentences and the server
// count.
constexpr int kNumberWidth = 48;
const QString kFileFilter = u"Pendrel Scheduler Files (*.dat);;All Files (*.*)"_s;

// The detail page of each action; 5 and 7 need none.
constexpr int kNoDetailsPage = 5;
// Position of the page in pcActionDetails that asks for an action. It has the same number as
// action 7, but that action doesn't lead here: DetailPageOf sends it to page 5.
constexpr int kSelectActionPage = 7;

// Turns an action's index into a page index of pcActionDetails, where most actions sit at their
// own number. An action of -1, as when the list has no selection, gives page 7 with the request to
// select one; action 7 gives page 5; action 6 gives page 6. A new action needs both its page in
// CreateActionPage and its range here.
int DetailPageOf(int action)
{
    // This range check comes first so that an index outside 0 to 7 can't reach the last return and
    // be taken for a page number.
    if (action < 0 || action > 7) {
        return kSelectActionPage;
    }
    if (action == 5 || action == 7) {
        return kNoDetailsPage;
    }
    return action;
}

// Sets the object name and returns the widget with its own type, so that creation and naming fit
// in one expression. The names are more than labels: ShowFault finds the control to focus by its
// object name, so renaming one here breaks that lookup without a compile error.
template <typename T> T* Named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// The field has no validator, so it accepts any text. Numbers travel as strings between the
// widgets and the form, and this window does no conversion of its own.
QLineEdit* NumberField(const QString& name, QWidget* parent)
{
    auto* field = Named(new QLineEdit(parent), name);
    field->setFixedWidth(kNumberWidth);
    return field;
}

// Makes a list box whose index, not its text, is what the form stores. The order of the items
// therefore carries meaning.
QComboBox* ListOf(const QStringList& items, const QString& name, QWidget* parent)
{
    auto* list = Named(new QComboBox(parent), name);
    list->addItems(items);
    // Qt selects the first item when items are added to an empty combo box. Resetting to -1 leaves
    // it blank, so a value that was not chosen doesn't look like the first entry.
    list->setCurrentIndex(-1);
    return list;
}

// The id is the number that checkedId later returns and that goes into the form, so it must match
// what the form means by it. It must not be -1: Qt reads that as a request to assign an id of its
// own, and checkedId uses it for no selection.
QRadioButton* AddChoice(QButtonGroup* group, int id, const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = Named(new QRadioButton(caption, parent), name);
    group->addButton(button, id);
    return button;
}

// -1 unticks every button of the group.
void SetChoice(QButtonGroup* group, int id)
{
    // An exclusive group doesn't let its checked button be unticked. Exclusiveness is lifted for
    // the loop and restored before returning, or the operator could afterwards tick several
    // buttons at once.
    if (id < 0) {
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons()) {
            button->setChecked(false);
        }
        group->setExclusive(true);
        return;
    }
    // An id without a button leaves the present choice as it was.
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    }
}

void SetText(QLineEdit* field, const QString& text)
{
    // Setting the same text again would move the cursor while the operator types.
    if (field->text() != text) {
        field->setText(text);
    }
}

// Lays the widgets side by side, with a stretch at the end that keeps them to the left at their
// own width. The row has no parent yet; the caller must add it to a layout, which then takes
// ownership of it.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets) {
        row->addWidget(widget);
    }
    row->addStretch(1);
    return row;
}

// Gives the folder of the settings file with a closing slash, so that a file name can be appended
// directly: "/data/app.ini" becomes "/data/". A relative path is resolved against the current
// directory.
QString SettingsFolder(const QString& configFile)
{
    return QFileInfo(configFile).absolutePath() + u'/';
}

} // namespace

// The order of construction matters: first the widgets, then their signals, then the editor's
// callbacks, and last the loading of the tasks. The callbacks touch nearly all the widgets, so an
// editor that reports a change before they exist would lead to uninitialised pointers.
TfrmScheduler::TfrmScheduler(const QString& configFile, const QStringList& servers, const platform::Clock& clock,
                             bool encodePasswords, QWidget* parent)
    : QWidget(parent, Qt::Window), fEditor(SettingsFolder(configFile), servers, clock, encodePasswords)
{
    setObjectName(u"frmScheduler"_s);
    setWindowTitle(u"Pendrel - Scheduler"_s);
    setMinimumSize(745, 480);
    // An accepted close deletes the window. It must therefore be created with new, and a pointer
    // kept elsewhere is dangling after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Messages, questions and file choices go through these three function members, and the code
    // below calls them instead of the dialogs. A replacement must keep their contract: AskYesNo
    // returns true for yes alone, and ChooseSchedulerFile returns an empty string when the
    // operator gives up.
    ShowError = [this](const QString& text) { QMessageBox::critical(this, u"Error"_s, text); };
    AskYesNo = [this](const QString& text) {
        return QMessageBox::question(this, u"Question"_s, text) == QMessageBox::Yes;
    };
    ChooseSchedulerFile = [this](bool forSaving) {
        return forSaving ? QFileDialog::getSaveFileName(this, u"Export"_s, QString(), kFileFilter)
                         : QFileDialog::getOpenFileName(this, u"Import"_s, QString(), kFileFilter);
    };

    vstTasks = Named(new QTreeWidget(this), u"vstTasks"_s);
    // The column positions are cast to TSchedulerColumn when a header is clicked and back when the
    // sort arrow is set. ShowRows fills its texts in this same order.
    vstTasks->setHeaderLabels({u"Server"_s, u"Action"_s, u"Next Starttime"_s, u"Last Run"_s});
    vstTasks->setRootIsDecorated(false);
    vstTasks->header()->setSectionsClickable(true);
    vstTasks->header()->setSortIndicatorShown(true);
    // The times are the columns an operator reads most: they always show whole, and the action's
    // description gives way when the window is narrow.
    vstTasks->header()->setStretchLastSection(false);
    vstTasks->setColumnWidth(0, 140);
    vstTasks->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    vstTasks->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    vstTasks->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // The tab positions are the values of TSchedulerPage: the editor's page requests, the faults
    // and the hiding of the series tab all cast the enum to an index. Moving a tab means changing
    // the enum too.
    pgcEdit = Named(new QTabWidget(this), u"pgcEdit"_s);
    pgcEdit->addTab(CreateAppointmentPage(), u"Appointment"_s);
    pgcEdit->addTab(CreateSeriesPage(), u"Series Settings"_s);
    pgcEdit->addTab(CreateActionPage(), u"Action"_s);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vstTasks, 2);
    layout->addWidget(pgcEdit, 3);
    layout->addWidget(CreateButtons());
    ConnectEdits();

    // From here on the editor drives the display: it reports changed rows or a changed form, and
    // the window reads the new state back from it.
    fEditor.OnRowsChanged = [this] { ShowRows(); };
    fEditor.OnFormChanged = [this] { Refill(); };
    fEditor.OnShowPage = [this](TSchedulerPage page) { pgcEdit->setCurrentIndex(static_cast<int>(page)); };
    // OnSave is looked up when the editor saves, not now, so the owner can set it after the window
    // is built; while it is empty, a save is simply not passed on.
    fEditor.OnSave = [this] {
        if (OnSave) {
            OnSave();
        }
    };
    // The default size is set before the position keeper is created, so that it can't overwrite a
    // size the keeper may apply.
    resize(800, 600);
    fWindowPosition = std::make_unique<TWindowPositionKeeper>(configFile, this);
    // Load returns the lines it could not read, and an empty list means there were none. Refill
    // follows in either case, so the widgets show the editor's form from the start.
    const QStringList errors = fEditor.Load();
    Refill();
    // A message box opened here would block the constructor, and the caller would not yet have its
    // window. The queued call waits for the event loop; it holds its own copy of the list, and Qt
    // drops it if the window is destroyed first.
    if (!errors.isEmpty()) {
        // Shown once the window is up; the lines stay in the file as they are.
        QMetaObject::invokeMethod(
            this,
            [this, errors] {
                ShowError(u"These lines of the scheduler file cannot be read; they are kept unchanged and "
                          u"never run:\n"_s +
                          errors.join(u'\n'));
            },
            Qt::QueuedConnection);
    }
}

// Destroying fWindowPosition needs the complete TWindowPositionKeeper type, which the include
// above supplies.
TfrmScheduler::~TfrmScheduler() = default;

// --- building ---

QWidget* TfrmScheduler::CreateAppointmentPage()
{
    // The page is created without a parent, as addTab takes it over. The fields made here are
    // filled by Refill and read by Collect.
    auto* page = Named(new QWidget, u"tsAppointment"_s);
    auto* form = new QFormLayout(page);
    cbbServer = ListOf(fEditor.Servers(), u"cbbServer"_s, page);
    cbbServer->setMinimumWidth(250);
    // Shows the name of a task's server that is not in the list. In that case the list stands at
    // -1, and this label is the one place on the page where the name appears.
    lblUnknownServer = Named(new QLabel(page), u"lblUnknownServer"_s);
    form->addRow(u"Server:"_s, Row({cbbServer, lblUnknownServer}));
    edtSummary = Named(new QLineEdit(page), u"edtSummary"_s);
    form->addRow(u"Description:"_s, edtSummary);
    dtpDateStart = Named(new QDateEdit(page), u"dtpDateStart"_s);
    dtpDateStart->setCalendarPopup(true);
    dtpTimeStart = Named(new QTimeEdit(page), u"dtpTimeStart"_s);
    dtpTimeStart->setDisplayFormat(u"HH:mm:ss"_s);
    form->addRow(u"Start:"_s, Row({dtpDateStart, dtpTimeStart}));
    chkSerie = Named(new QCheckBox(u"Repeating appointment"_s, page), u"chkSerie"_s);
    form->addRow(QString(), chkSerie);
    lblNextStart = Named(new QLabel(page), u"lblNextStart"_s);
    form->addRow(u"Next start:"_s, lblNextStart);
    return page;
}

// Builds the four pattern buttons and, next to them, a stack with one page for each pattern. The
// page changes in Refill and Collect, not through a direct connection between the buttons and the
// stack.
QWidget* TfrmScheduler::CreateSeriesPage()
{
    auto* page = Named(new QWidget, u"tsSeries"_s);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* patterns = new QGroupBox(page);
    auto* patternColumn = new QVBoxLayout(patterns);
    fPattern = new QButtonGroup(page);
    // The position in this array becomes the button id, the value cast to TSeriesPattern and the
    // page index in pcSeries. Weekly, for example, is 1 in all three, which is why the pages below
    // are added as daily, weekly, monthly and yearly.
    const std::array<std::pair<QString, QString>, 4> captions = {
        {{u"Daily"_s, u"rbDaily"_s}, {u"Weekly"_s, u"rbWeekly"_s}, {u"Monthly"_s, u"rbMonthly"_s}, {u"Yearly"_s, u"rbYearly"_s}}};
    for (int i = 0; i < 4; ++i) {
        patternColumn->addWidget(AddChoice(fPattern, i, captions[static_cast<std::size_t>(i)].first,
                                           captions[static_cast<std::size_t>(i)].second, patterns));
    }
    pcSeries = Named(new QStackedWidget(page), u"pcSeries"_s);
    CreateDailyWeeklyPages(pcSeries);
    pcSeries->addWidget(CreateMonthlyPage());
    pcSeries->addWidget(CreateYearlyPage());
    top->addWidget(patterns);
    top->addWidget(pcSeries, 1);
    layout->addLayout(top, 1);
    layout->addWidget(CreateEndBox());
    return page;
}

// Adds two pages to the stack itself, daily and then weekly, unlike the monthly and yearly
// functions, which leave the adding to their caller.
QWidget* TfrmScheduler::CreateDailyWeeklyPages(QStackedWidget* stack)
{
    auto* daily = new QWidget;
    edtZahl1 = NumberField(u"edtZahl1"_s, daily);
    auto* dailyLayout = new QVBoxLayout(daily);
    dailyLayout->addLayout(Row({new QLabel(u"Every"_s, daily), edtZahl1, new QLabel(u"day(s)"_s, daily)}));
    dailyLayout->addStretch(1);
    stack->addWidget(daily);

    auto* weekly = new QWidget;
    edtZahl11 = NumberField(u"edtZahl11"_s, weekly);
    auto* weeklyLayout = new QVBoxLayout(weekly);
    weeklyLayout->addLayout(Row({new QLabel(u"Every"_s, weekly), edtZahl11, new QLabel(u"week(s) at"_s, weekly)}));
    // Index 0 is Monday and 6 is Sunday, and Form().Weekdays uses the same index. Reordering the
    // days for display alone would shift the stored weekdays.
    const std::array<std::pair<QString, QString>, 7> days = {{{u"Monday"_s, u"chkMontag"_s},
                                                              {u"Tuesday"_s, u"chkDienstag"_s},
                                                              {u"Wednesday"_s, u"chkMittwoch"_s},
                                                              {u"Thursday"_s, u"chkDonnerstag"_s},
                                                              {u"Friday"_s, u"chkFreitag"_s},
                                                              {u"Saturday"_s, u"chkSamstag"_s},
                                                              {u"Sunday"_s, u"chkSonntag"_s}}};
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < days.size(); ++i) {
        fWeekdays[i] = Named(new QCheckBox(days[i].first, weekly), days[i].second);
        // Four boxes fit in a row: Friday, with i = 4, lands in row 1, column 0, and Sunday, with
        // i = 6, in row 1, column 2.
        grid->addWidget(fWeekdays[i], static_cast<int>(i / 4), static_cast<int>(i % 4));
    }
    weeklyLayout->addLayout(grid);
    weeklyLayout->addStretch(1);
    stack->addWidget(weekly);
    return weekly;
}

// Offers two ways to name the day: id 0 for a day number and id 1 for a position with a kind of
// day. Each has its own interval field, edtZahl2 and edtZahl3, and Refill enables only the fields
// of the way in use.
QWidget* TfrmScheduler::CreateMonthlyPage()
{
    auto* page = new QWidget;
    fMonthlyForm = new QButtonGroup(page);
    auto* byDay = AddChoice(fMonthlyForm, 0, u"At"_s, u"rbmAm1"_s, page);
    auto* byPosition = AddChoice(fMonthlyForm, 1, u"At"_s, u"rbmAm2"_s, page);
    edtZahl12 = NumberField(u"edtZahl12"_s, page);
    edtZahl2 = NumberField(u"edtZahl2"_s, page);
    cbbWann = ListOf(PositionTexts(), u"cbbWann"_s, page);
    cbbTag = ListOf(DayKindTexts(), u"cbbTag"_s, page);
    edtZahl3 = NumberField(u"edtZahl3"_s, page);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(Row({byDay, edtZahl12, new QLabel(u". day every"_s, page), edtZahl2,
                           new QLabel(u". month"_s, page)}));
    layout->addLayout(Row({byPosition, cbbWann, cbbTag, new QLabel(u"every"_s, page), edtZahl3,
                           new QLabel(u". month"_s, page)}));
    layout->addStretch(1);
    return page;
}

// Has the same two ways as the monthly page, each with a month list of its own. The form keeps the
// two months apart, so switching between the ways doesn't carry a month over.
QWidget* TfrmScheduler::CreateYearlyPage()
{
    auto* page = new QWidget;
    fYearlyForm = new QButtonGroup(page);
    auto* byDate = AddChoice(fYearlyForm, 0, u"Every"_s, u"rbyJeden"_s, page);
    auto* byPosition = AddChoice(fYearlyForm, 1, u"At"_s, u"rbyAm"_s, page);
    edtZahl = NumberField(u"edtZahl"_s, page);
    cbbMonth1 = ListOf(MonthTexts(), u"cbbMonth1"_s, page);
    cbbWann1 = ListOf(PositionTexts(), u"cbbWann1"_s, page);
    cbbTag1 = ListOf(DayKindTexts(), u"cbbTag1"_s, page);
    cbbMonth2 = ListOf(MonthTexts(), u"cbbMonth2"_s, page);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(Row({byDate, edtZahl, new QLabel(u"."_s, page), cbbMonth1}));
    layout->addLayout(Row({byPosition, cbbWann1, cbbTag1, new QLabel(u"in"_s, page), cbbMonth2}));
    layout->addStretch(1);
    return page;
}

// The ids are the values of TSeriesEnd, so Refill and Collect convert with a plain cast. The count
// of runs already made is an editable field as well, and its text returns to the editor with the
// rest of the form.
QWidget* TfrmScheduler::CreateEndBox()
{
    auto* box = new QGroupBox(u"End"_s);
    fEnd = new QButtonGroup(box);
    auto* noEnd = AddChoice(fEnd, static_cast<int>(TSeriesEnd::None), u"No end date"_s, u"rbNoEnd"_s, box);
    auto* after = AddChoice(fEnd, static_cast<int>(TSeriesEnd::AfterCount), u"End after:"_s, u"rbEndsTermin"_s, box);
    auto* on = AddChoice(fEnd, static_cast<int>(TSeriesEnd::OnDate), u"End at:"_s, u"rbEndsDate"_s, box);
    edtEndsTermin = NumberField(u"edtEndsTermin"_s, box);
    dtpEndsDate = Named(new QDateEdit(box), u"dtpEndsDate"_s);
    dtpEndsDate->setCalendarPopup(true);
    edtAlreadyRun = NumberField(u"edtAlreadyRun"_s, box);
    auto* grid = new QGridLayout(box);
    grid->addWidget(noEnd, 0, 0);
    grid->addWidget(after, 1, 0);
    grid->addLayout(Row({edtEndsTermin, new QLabel(u"repeats"_s, box)}), 1, 1);
    grid->addWidget(on, 2, 0);
    grid->addLayout(Row({dtpEndsDate}), 2, 1);
    grid->addLayout(Row({new QLabel(u"Already run"_s, box), edtAlreadyRun, new QLabel(u"times."_s, box)}), 0, 2);
    grid->setColumnStretch(1, 1);
    return box;
}

// Builds the action list and the stack of detail pages beneath it. The pages have to be added in
// the order DetailPageOf expects: 0 flight, 1 stop, 2 shutdown, 3 new name, 4 multi-server, 5 no
// details, 6 say, 7 request to select.
QWidget* TfrmScheduler::CreateActionPage()
{
    auto* page = Named(new QWidget, u"tsAction"_s);
    QStringList actions;
    // The position of an action in this list is the number stored in the form, so the order that
    // FillWithActions delivers has to agree with the order of the pages below.
    TScheduler::FillWithActions(actions);
    cbbAction = ListOf(actions, u"cbbAction"_s, page);
    pcActionDetails = Named(new QStackedWidget(page), u"pcActionDetails"_s);
    pcActionDetails->addWidget(CreateFlightPage());
    pcActionDetails->addWidget(CreateChoicePage(
        fCloseMode, u"tsStop"_s,
        {u"Try to stop the server at given time but wait until all users left"_s,
         u"Force the stop of the server even if users are still connected"_s},
        {u"rbTryStop"_s, u"rbForceStop"_s}));
    pcActionDetails->addWidget(CreateChoicePage(fShutdownMode, u"tsShutdown"_s,
                                                {u"Completly shutdown this computer"_s, u"Hibernate this computer"_s},
                                                {u"rbShutdown"_s, u"rbHibernate"_s}));
    auto* name = Named(new QWidget, u"tsNewName"_s);
    edtNewServername = Named(new QLineEdit(name), u"edtNewServername"_s);
    auto* nameLayout = new QFormLayout(name);
    nameLayout->addRow(u"New Servername should be:"_s, edtNewServername);
    pcActionDetails->addWidget(name);
    QWidget* multi = CreateChoicePage(fMultiMode, u"tsMultiServer"_s,
                                      {u"Start all unused servers at once"_s, u"Use unused servers as backup"_s},
                                      {u"rbCMStartAll"_s, u"rbCMBackupMode"_s});
    edtCMRunOthersWhen = NumberField(u"edtCMRunOthersWhen"_s, multi);
    // The cast holds because CreateChoicePage gives its page a QVBoxLayout. That layout has the
    // two buttons at 0 and 1 and a stretch at 2; inserting at 2 puts the user count directly below
    // the buttons and moves the stretch down.
    auto* multiLayout = static_cast<QVBoxLayout*>(multi->layout());
    multiLayout->insertLayout(2, Row({new QLabel(u"Start another free server when there are "_s, multi),
                                      edtCMRunOthersWhen, new QLabel(u"users on the server."_s, multi)}));
    pcActionDetails->addWidget(multi);
    auto* none = new QLabel(u"There are no additional details nessesary for the choosen action ..."_s);
    none->setAlignment(Qt::AlignCenter);
    pcActionDetails->addWidget(none);
    auto* say = Named(new QWidget, u"tsSay"_s);
    edtSayText = Named(new QLineEdit(say), u"edtSayText"_s);
    auto* sayLayout = new QFormLayout(say);
    sayLayout->addRow(u"Text you want to say:"_s, edtSayText);
    pcActionDetails->addWidget(say);
    auto* select = new QLabel(u"Please select the wanted action in the combobox above!"_s);
    select->setAlignment(Qt::AlignCenter);
    pcActionDetails->addWidget(select);

    auto* layout = new QVBoxLayout(page);
    auto* actionRow = new QFormLayout;
    actionRow->addRow(u"Action:"_s, cbbAction);
    layout->addLayout(actionRow);
    layout->addWidget(pcActionDetails, 1);
    return page;
}

// Makes a page with two radio buttons, ids 0 and 1, and stores the new group in the member passed
// by reference. The page owns the group. ConnectEdits uses these members, so it must run after the
// pages are built.
QWidget* TfrmScheduler::CreateChoicePage(QButtonGroup*& group, const QString& objectName,
                                         const std::array<QString, 2>& captions, const std::array<QString, 2>& names)
{
    auto* page = Named(new QWidget, objectName);
    group = new QButtonGroup(page);
    auto* layout = new QVBoxLayout(page);
    for (int i = 0; i < 2; ++i) {
        layout->addWidget(AddChoice(group, i, captions[static_cast<std::size_t>(i)],
                                    names[static_cast<std::size_t>(i)], page));
    }
    layout->addStretch(1);
    return page;
}

// Builds the details of the flight action. The choice of source, 0 for a local file and 1 for FTP,
// is also the page index in pcFlightSource, and the form holds it as the flag FromFtp.
QWidget* TfrmScheduler::CreateFlightPage()
{
    auto* page = Named(new QWidget, u"tsFlight"_s);
    fFileSource = new QButtonGroup(page);
    auto* local = AddChoice(fFileSource, 0, u"Use a local flightplan file"_s, u"rbUseLocalFile"_s, page);
    auto* ftp = AddChoice(fFileSource, 1, u"Use a flightplan file from a FTP server"_s, u"rbUseFTPFile"_s, page);
    pcFlightSource = Named(new QStackedWidget(page), u"pcFlightSource"_s);

    auto* localTab = Named(new QWidget, u"tsLocalFile"_s);
    edtFlightFilename = Named(new QLineEdit(localTab), u"edtFlightFilename"_s);
    auto* browse = Named(new QPushButton(u"..."_s, localTab), u"btnFlightFile"_s);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, u"Flightplan"_s, edtFlightFilename->text(),
                                                          u"Flightplans (*.fpl);;All Files (*.*)"_s);
        // A cancelled dialog returns an empty string, and the present name then stays. Otherwise
        // setText fires textChanged, which brings the new path to the editor through Collect as if
        // it had been typed.
        if (!file.isEmpty()) {
            edtFlightFilename->setText(QDir::toNativeSeparators(file));
        }
    });
    auto* localLayout = new QHBoxLayout(localTab);
    localLayout->addWidget(new QLabel(u"Filename:"_s, localTab));
    localLayout->addWidget(edtFlightFilename, 1);
    localLayout->addWidget(browse);
    localLayout->setAlignment(Qt::AlignTop);
    pcFlightSource->addWidget(localTab);

    auto* ftpTab = Named(new QWidget, u"tsFTPFile"_s);
    edtServer = Named(new QLineEdit(ftpTab), u"edtServer"_s);
    edtFTPLogin = Named(new QLineEdit(ftpTab), u"edtFTPLogin"_s);
    edtFTPPassword = Named(new QLineEdit(ftpTab), u"edtFTPPassword"_s);
    edtFTPPassword->setEchoMode(QLineEdit::Password);
    chkPassiveFTP = Named(new QCheckBox(u"Use passive FTP mode"_s, ftpTab), u"chkPassiveFTP"_s);
    edtFTPFile = Named(new QLineEdit(ftpTab), u"edtFTPFile"_s);
    auto* ftpLayout = new QGridLayout(ftpTab);
    ftpLayout->setContentsMargins(0, 0, 0, 0);
    ftpLayout->addWidget(new QLabel(u"Server:"_s, ftpTab), 0, 0);
    ftpLayout->addWidget(edtServer, 0, 1);
    ftpLayout->addWidget(chkPassiveFTP, 0, 2);
    ftpLayout->addWidget(new QLabel(u"Login:"_s, ftpTab), 1, 0);
    ftpLayout->addWidget(edtFTPLogin, 1, 1);
    ftpLayout->addWidget(new QLabel(u"Password:"_s, ftpTab), 1, 2);
    ftpLayout->addWidget(edtFTPPassword, 1, 3);
    ftpLayout->addWidget(new QLabel(u"Path + Filename:"_s, ftpTab), 2, 0);
    ftpLayout->addWidget(edtFTPFile, 2, 1, 1, 3);
    pcFlightSource->addWidget(ftpTab);

    // A tick means that the server is stopped: Refill and Collect exchange it with
    // StopServerAfterThisFlight without inverting it.
    chkLeaveServerRunning =
        Named(new QCheckBox(u"Stop the server after this task"_s, page), u"chkLeaveServerRunning"_s);
    chkOverridePassword = Named(new QCheckBox(u"Override FPL password with this new password:"_s, page),
                                u"chkOverridePassword"_s);
    edtOverridePassword = Named(new QLineEdit(page), u"edtOverridePassword"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(Row({local, ftp}));
    layout->addWidget(pcFlightSource);
    layout->addWidget(chkLeaveServerRunning);
    auto* password = new QHBoxLayout;
    password->addWidget(chkOverridePassword);
    password->addWidget(edtOverridePassword, 1);
    layout->addLayout(password);
    layout->addStretch(1);
    return page;
}

// Builds the bottom row and connects it. The task buttons sit on the left; Cancel and Close sit on
// the right, past the stretch.
QWidget* TfrmScheduler::CreateButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    btnNew = Named(new QPushButton(u"New task"_s, row), u"btnNew"_s);
    btnDuplicate = Named(new QPushButton(u"Duplicate task"_s, row), u"btnDuplicate"_s);
    btnDelete = Named(new QPushButton(u"Delete task"_s, row), u"btnDelete"_s);
    btnClear = Named(new QPushButton(u"Clear all tasks"_s, row), u"btnClear"_s);
    btnImport = Named(new QPushButton(u"Import"_s, row), u"btnImport"_s);
    btnExport = Named(new QPushButton(u"Export"_s, row), u"btnExport"_s);
    btnCancel = Named(new QPushButton(u"Cancel"_s, row), u"btnCancel"_s);
    btnClose = Named(new QPushButton(u"Close"_s, row), u"btnClose"_s);
    for (QPushButton* button : {btnNew, btnDuplicate, btnDelete, btnClear, btnImport, btnExport}) {
        layout->addWidget(button);
    }
    layout->addStretch(1);
    layout->addWidget(btnCancel);
    layout->addWidget(btnClose);
    btnCancel->setToolTip(u"Close the window without saving the changes"_s);
    // NewTask and DuplicateTask can answer with a fault instead of doing their work. ShowFault
    // then leads the operator to the control concerned.
    connect(btnNew, &QPushButton::clicked, this, [this] {
        if (auto fault = fEditor.NewTask()) {
            ShowFault(*fault);
        }
    });
    connect(btnDuplicate, &QPushButton::clicked, this, [this] {
        if (auto fault = fEditor.DuplicateTask()) {
            ShowFault(*fault);
        }
    });
    // Deleting a single task asks no question here, unlike clearing the whole list.
    connect(btnDelete, &QPushButton::clicked, this, [this] { fEditor.DeleteTask(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { ClearAllTasks(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { ImportFile(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportFile(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    // Close takes the normal path through closeEvent, where the editor has its say, while Cancel
    // sets a flag first that skips it.
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    return row;
}

// Connects the inputs to Collect, which reads the whole form at every change. A new input must be
// added here, in Refill and in Collect: without the first its changes go unnoticed, and without
// the others its value is not shown or is lost.
void TfrmScheduler::ConnectEdits()
{
    const auto collect = [this] { Collect(); };
    for (QLineEdit* field : {edtSummary, edtZahl1, edtZahl11, edtZahl12, edtZahl2, edtZahl3, edtZahl, edtEndsTermin,
                             edtAlreadyRun, edtFlightFilename, edtServer, edtFTPLogin, edtFTPPassword, edtFTPFile,
                             edtOverridePassword, edtNewServername, edtCMRunOthersWhen, edtSayText}) {
        connect(field, &QLineEdit::textChanged, this, collect);
    }
    for (QComboBox* list : {cbbServer, cbbWann, cbbTag, cbbMonth1, cbbWann1, cbbTag1, cbbMonth2, cbbAction}) {
        connect(list, &QComboBox::currentIndexChanged, this, collect);
    }
    for (QButtonGroup* group : {fPattern, fMonthlyForm, fYearlyForm, fEnd, fFileSource, fCloseMode, fShutdownMode,
                                fMultiMode}) {
        // Switching a radio button reports twice, once for the button that goes off and once for
        // the one that comes on. Acting on the second alone avoids a needless pass and a reading
        // taken halfway through the change.
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked) {
                Collect();
            }
        });
    }
    for (QCheckBox* box : fWeekdays) {
        connect(box, &QCheckBox::toggled, this, collect);
    }
    for (QCheckBox* box : {chkSerie, chkPassiveFTP, chkLeaveServerRunning, chkOverridePassword}) {
        connect(box, &QCheckBox::toggled, this, collect);
    }
    connect(dtpDateStart, &QDateEdit::dateChanged, this, collect);
    connect(dtpTimeStart, &QTimeEdit::timeChanged, this, collect);
    connect(dtpEndsDate, &QDateEdit::dateChanged, this, collect);
    // The current item also changes when ShowRows adds, removes or selects items, and fLoading
    // keeps those changes from counting as a click. The item is null when the list has no current
    // one.
    connect(vstTasks, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!fLoading && item) {
            SelectRow(vstTasks->indexOfTopLevelItem(item));
        }
    });
    connect(vstTasks->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { fEditor.SortBy(static_cast<TSchedulerColumn>(column)); });
}

// --- shown from the logic ---

void TfrmScheduler::ShowRows()
{
    // The former value is restored at the end instead of plain false, because this can run while
    // an outer step is still loading; clearing the flag early would let that step's remaining
    // changes reach Collect.
    const bool loading = fLoading;
    fLoading = true;
    const auto& rows = fEditor.Rows();
    // Existing items are reused, and only the difference is removed or added. With 5 items and 3
    // rows, the items at 4 and then 3 go. takeTopLevelItem hands ownership to the caller, hence
    // the delete.
    while (vstTasks->topLevelItemCount() > static_cast<int>(rows.size())) {
        delete vstTasks->takeTopLevelItem(vstTasks->topLevelItemCount() - 1);
    }
    while (vstTasks->topLevelItemCount() < static_cast<int>(rows.size())) {
        vstTasks->addTopLevelItem(new QTreeWidgetItem);
    }
    const int selected = fEditor.SelectedRow();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const TSchedulerRow& row = rows.at(static_cast<std::size_t>(i));
        QTreeWidgetItem* item = vstTasks->topLevelItem(i);
        const QStringList texts = {row.Servername, row.Action, row.NextStart.Text, row.LastRunText};
        // Each row starts from the list's own font, so a row that is no longer selected loses its
        // bold type and larger size.
        QFont font = vstTasks->font();
        if (i == selected) {
            font.setBold(true);
            font.setPointSize(kSelectedPointSize);
        }
        for (int column = 0; column < texts.size(); ++column) {
            item->setText(column, texts.at(column));
            item->setFont(column, font);
        }
        item->setToolTip(2, row.NextStart.Text);
    }
    // The editor decides which row is current, whatever was clicked. A selected row of -1 clears
    // the current item.
    vstTasks->setCurrentItem(selected >= 0 ? vstTasks->topLevelItem(selected) : nullptr);
    vstTasks->header()->setSortIndicator(static_cast<int>(fEditor.SortColumn()),
                                         fEditor.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    lblNextStart->setText(fEditor.NextStartOfSelected());
    ApplyEnabling();
    fLoading = loading;
}

// Copies the editor's form into the widgets, with fLoading set so that no half-filled form travels
// back through Collect. It also sets what depends on the values: visible pages, enabled fields and
// the next start.
void TfrmScheduler::Refill()
{
    const bool loading = fLoading;
    fLoading = true;
    const TSchedulerForm& form = fEditor.Form();
    cbbServer->setCurrentIndex(form.ServerIndex);
    lblUnknownServer->setText(form.UnknownServer.isEmpty()
                                  ? QString()
                                  : u"\"%1\" is not configured"_s.arg(form.UnknownServer));
    SetText(edtSummary, form.Description);
    dtpDateStart->setDate(form.StartDate);
    dtpTimeStart->setTime(form.StartTime);
    chkSerie->setChecked(form.Repeating);
    // The series tab exists for the operator only while the task repeats; hiding it leaves the
    // values in its fields untouched.
    pgcEdit->setTabVisible(static_cast<int>(TSchedulerPage::Series), form.Repeating);

    SetChoice(fPattern, static_cast<int>(form.Pattern));
    pcSeries->setCurrentIndex(static_cast<int>(form.Pattern));
    SetText(edtZahl1, form.DailyDays);
    SetText(edtZahl11, form.WeeklyWeeks);
    for (std::size_t i = 0; i < fWeekdays.size(); ++i) {
        fWeekdays[i]->setChecked(form.Weekdays[i]);
    }
    SetChoice(fMonthlyForm, form.MonthlyForm);
    SetText(edtZahl12, form.MonthlyDay);
    SetText(edtZahl2, form.MonthlyEveryByDay);
    cbbWann->setCurrentIndex(form.MonthlyWhen);
    cbbTag->setCurrentIndex(form.MonthlyDayKind);
    SetText(edtZahl3, form.MonthlyEveryByWeekday);
    // The comparison is with 1, so the day number fields are also enabled when neither way is
    // chosen and MonthlyForm is -1.
    for (QWidget* field : std::initializer_list<QWidget*>{edtZahl12, edtZahl2}) {
        field->setEnabled(form.MonthlyForm != 1);
    }
    for (QWidget* field : std::initializer_list<QWidget*>{cbbWann, cbbTag, edtZahl3}) {
        field->setEnabled(form.MonthlyForm == 1);
    }
    SetChoice(fYearlyForm, form.YearlyForm);
    SetText(edtZahl, form.YearlyDay);
    cbbMonth1->setCurrentIndex(form.YearlyMonthByDate);
    cbbWann1->setCurrentIndex(form.YearlyWhen);
    cbbTag1->setCurrentIndex(form.YearlyDayKind);
    cbbMonth2->setCurrentIndex(form.YearlyMonthByWeekday);
    SetChoice(fEnd, static_cast<int>(form.End));
    SetText(edtEndsTermin, form.EndAfter);
    // QDateEdit ignores an invalid date and would go on showing that of the previous task. The
    // start date stands in for a missing end date, and Collect takes care that it isn't stored as
    // one.
    dtpEndsDate->setDate(form.EndOn.isValid() ? form.EndOn : form.StartDate);
    SetText(edtAlreadyRun, form.AlreadyRun);

    cbbAction->setCurrentIndex(form.Action);
    pcActionDetails->setCurrentIndex(DetailPageOf(form.Action));
    SetChoice(fFileSource, form.FromFtp ? 1 : 0);
    pcFlightSource->setCurrentIndex(form.FromFtp ? 1 : 0);
    SetText(edtFlightFilename, form.LocalFile);
    SetText(edtServer, form.FtpServer);
    SetText(edtFTPLogin, form.FtpLogin);
    SetText(edtFTPPassword, form.FtpPassword);
    chkPassiveFTP->setChecked(form.FtpPassive);
    SetText(edtFTPFile, form.FtpFile);
    chkLeaveServerRunning->setChecked(form.StopServerAfterThisFlight);
    chkOverridePassword->setChecked(form.OverridePassword);
    SetText(edtOverridePassword, form.NewPassword);
    edtOverridePassword->setEnabled(form.OverridePassword);
    SetChoice(fCloseMode, form.CloseMode);
    SetChoice(fShutdownMode, form.ShutdownMode);
    SetText(edtNewServername, form.NewServername);
    SetChoice(fMultiMode, form.MultiMode);
    SetText(edtCMRunOthersWhen, form.MultiUsers);
    // The user count belongs to mode 1, the backup mode, and is disabled for mode 0 and for no
    // choice.
    edtCMRunOthersWhen->setEnabled(form.MultiMode == 1);
    SetText(edtSayText, form.SayText);
    lblNextStart->setText(fEditor.NextStartOfSelected());
    ApplyEnabling();
    fLoading = loading;
}

// Takes the state of the tabs and three of the buttons from the editor. ShowRows and Refill both
// end with it, as a change of the rows or of the form can alter what is allowed.
void TfrmScheduler::ApplyEnabling()
{
    pgcEdit->setEnabled(fEditor.EditEnabled());
    btnDuplicate->setEnabled(fEditor.CanDuplicate());
    btnDelete->setEnabled(fEditor.CanDelete());
    btnClear->setEnabled(fEditor.CanClear());
}

// --- the operator's input ---

void TfrmScheduler::Collect()
{
    // Stops changes made by the window itself, and those made while the editor allows no editing.
    // Past this point fLoading is known to be false, which is why the end of this method can set
    // it to false without saving the old value.
    if (fLoading || !fEditor.EditEnabled()) {
        return;
    }
    TSchedulerForm form;
    form.ServerIndex = cbbServer->currentIndex();
    // An unknown server's name is kept while no server is selected, so editing the description,
    // for example, doesn't lose it. Choosing a listed server, say index 2, drops the name.
    form.UnknownServer = form.ServerIndex < 0 ? fEditor.Form().UnknownServer : QString();
    form.Description = edtSummary->text();
    form.StartDate = dtpDateStart->date();
    form.StartTime = dtpTimeStart->time();
    form.Repeating = chkSerie->isChecked();
    // checkedId is -1 when no button is ticked, which is no value to cast to the pattern; it
    // becomes 0, the daily page. MonthlyForm and the other plain integers below keep their -1.
    form.Pattern = static_cast<TSeriesPattern>(std::max(0, fPattern->checkedId()));
    form.DailyDays = edtZahl1->text();
    form.WeeklyWeeks = edtZahl11->text();
    for (std::size_t i = 0; i < fWeekdays.size(); ++i) {
        form.Weekdays[i] = fWeekdays[i]->isChecked();
    }
    form.MonthlyForm = fMonthlyForm->checkedId();
    form.MonthlyDay = edtZahl12->text();
    form.MonthlyEveryByDay = edtZahl2->text();
    form.MonthlyWhen = cbbWann->currentIndex();
    form.MonthlyDayKind = cbbTag->currentIndex();
    form.MonthlyEveryByWeekday = edtZahl3->text();
    form.YearlyForm = fYearlyForm->checkedId();
    form.YearlyDay = edtZahl->text();
    form.YearlyMonthByDate = cbbMonth1->currentIndex();
    form.YearlyWhen = cbbWann1->currentIndex();
    form.YearlyDayKind = cbbTag1->currentIndex();
    form.YearlyMonthByWeekday = cbbMonth2->currentIndex();
    form.End = static_cast<TSeriesEnd>(std::max(0, fEnd->checkedId()));
    form.EndAfter = edtEndsTermin->text();
    // The date field always shows some date, even if the task has none. It is taken over only if
    // the form already had an end date or the operator now chooses to end on a date. With no end
    // date chosen and EndOn invalid, the start date shown by Refill is thus left out.
    form.EndOn = fEditor.Form().EndOn.isValid() || form.End == TSeriesEnd::OnDate ? dtpEndsDate->date() : QDate();
    form.AlreadyRun = edtAlreadyRun->text();
    form.Action = cbbAction->currentIndex();
    form.FromFtp = fFileSource->checkedId() == 1;
    form.LocalFile = edtFlightFilename->text();
    form.FtpServer = edtServer->text();
    form.FtpLogin = edtFTPLogin->text();
    form.FtpPassword = edtFTPPassword->text();
    form.FtpPassive = chkPassiveFTP->isChecked();
    form.FtpFile = edtFTPFile->text();
    form.StopServerAfterThisFlight = chkLeaveServerRunning->isChecked();
    form.OverridePassword = chkOverridePassword->isChecked();
    form.NewPassword = edtOverridePassword->text();
    form.CloseMode = fCloseMode->checkedId();
    form.ShutdownMode = fShutdownMode->checkedId();
    form.NewServername = edtNewServername->text();
    form.MultiMode = fMultiMode->checkedId();
    form.MultiUsers = edtCMRunOthersWhen->text();
    form.SayText = edtSayText->text();
    // fLoading is still false during this call, so ShowRows and Refill, if the editor calls them
    // back, set the flag themselves and restore it to false.
    fEditor.Edit(form);
    // What only shows, follows the choices at once.
    fLoading = true;
    pgcEdit->setTabVisible(static_cast<int>(TSchedulerPage::Series), form.Repeating);
    // The page follows the pattern the editor holds after Edit, while the lines around it use the
    // form just collected.
    pcSeries->setCurrentIndex(static_cast<int>(fEditor.Form().Pattern));
    pcActionDetails->setCurrentIndex(DetailPageOf(form.Action));
    pcFlightSource->setCurrentIndex(form.FromFtp ? 1 : 0);
    edtOverridePassword->setEnabled(form.OverridePassword);
    edtCMRunOthersWhen->setEnabled(form.MultiMode == 1);
    fLoading = false;
}

// Shows the message first, then opens the tab with the faulty entry and puts the focus there. The
// tab has to change before the focus, since the control may sit on a hidden page.
void TfrmScheduler::ShowFault(const TFormFault& fault)
{
    ShowError(fault.Message);
    pgcEdit->setCurrentIndex(static_cast<int>(fault.Page));
    // The lookup goes by object name through all nested children. If no widget has that name, the
    // tab still changes and only the focus is left alone.
    if (auto* control = findChild<QWidget*>(fault.Control)) {
        control->setFocus();
    }
}

void TfrmScheduler::SelectRow(int row)
{
    // By now the list already marks the clicked row. If the editor refuses the change, ShowRows
    // moves the mark back to the row still being edited, before the message is shown and the focus
    // goes to its fault.
    if (auto fault = fEditor.Select(row)) {
        ShowRows();
        ShowFault(*fault);
    }
}

// Nothing is cleared unless the answer is yes.
void TfrmScheduler::ClearAllTasks()
{
    if (AskYesNo(u"Do you really want to delete all events?"_s)) {
        fEditor.ClearAll();
    }
}

void TfrmScheduler::ImportFile()
{
    const QString file = ChooseSchedulerFile(false);
    if (file.isEmpty()) {
        return;
    }
    // Answering no doesn't stop the import; it only passes false for clearing first. Giving up is
    // possible in the file dialog before this.
    const bool clear = AskYesNo(u"Do you want to clear the exisiting events before importing \"%1\"?"_s.arg(file));
    const QStringList errors = fEditor.Import(file, clear);
    if (!errors.isEmpty()) {
        ShowError(u"These lines cannot be read; they are kept unchanged and never run:\n"_s + errors.join(u'\n'));
    }
}

// A cancelled dialog ends quietly: the empty name stops the condition before Export is called, so
// the message appears only for a failed export.
void TfrmScheduler::ExportFile()
{
    const QString file = ChooseSchedulerFile(true);
    if (!file.isEmpty() && !fEditor.Export(file)) {
        ShowError(u"The tasks cannot be written to \"%1\"."_s.arg(QDir::toNativeSeparators(file)));
    }
}

// The flag must be set before close, because close calls closeEvent at once and that is where the
// flag is read.
void TfrmScheduler::Cancel()
{
    fCancelled = true;
    close();
}

void TfrmScheduler::closeEvent(QCloseEvent* event)
{
    // After Cancel the editor's Close is skipped, so nothing is checked or saved on the way out.
    // After a successful close, fClosed lets a further close event pass without running the
    // editor's Close a second time.
    if (fCancelled || fClosed) {
        event->accept();
        return;
    }
    const TSchedulerEditor::TCloseResult result = fEditor.Close();
    // A fault keeps the window open with the faulty control in focus. Ignoring the event also
    // prevents the deletion that WA_DeleteOnClose ties to an accepted close.
    if (result.Fault) {
        ShowFault(*result.Fault);
        event->ignore();
        return;
    }
    // The message and the outcome are independent: a message can accompany a close that goes
    // ahead, so it is shown before Closed is looked at.
    if (!result.Message.isEmpty()) {
        ShowError(result.Message);
    }
    if (!result.Closed) {
        event->ignore();
        return;
    }
    fClosed = true;
    event->accept();
}
