/*
 * Builds and updates the panel of one supervision unit: a splitter with the status memo and both
 * lists above, the fields, the server memo, the send line and the time rows below, and a status
 * bar under it. The constructor creates the widgets; ShowDisplay then compares each new display
 * with the copy in fShown and hands on what differs. User input runs the other way: the time rows'
 * signals are passed on, and an event filter turns presses and keys on the lists into a selection
 * and a signal. A height set while the splitter is hidden waits in fPendingUpperHeight.
 */
#include "widgets/ServerPanel.h"

#include "widgets/LineLookDelegate.h"
#include "widgets/ServerTimeRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Serves both as the minimum height of each splitter side and as the room ApplyUpperPanelHeight
// leaves for the lower one, so the two agree.
constexpr int kLeastPanelHeight = 80;
// Status bar panels: 0 status, 1 server version, 2 time base, 3 status detail, 4 UTC clock.
constexpr std::array<int, 5> kStatusPanelWidths = {110, 100, 100, 160, 50};
constexpr int kDetailPanel = 3;
// Room beside a status bar panel's text.
constexpr int kPanelPadding = 12;

// Like the other helpers here it returns a widget without a parent; the layout the widget is put
// into later gives it one, and with it an owner.
QPlainTextEdit* newMemo(const QString& name, QPlainTextEdit::LineWrapMode wrap)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(wrap);
    // A bar that came and went would change the width of the text area, and with it the wrapping
    // of a memo that wraps at the widget's width.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only: reached by a click, not on the Tab key's way to the send line.
    memo->setFocusPolicy(Qt::ClickFocus);
    return memo;
}

QListWidget* newList(const QString& name)
{
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The lists stay disabled until a display with ListsEnabled set arrives; ShowDisplay switches
    // both together.
    list->setEnabled(false);
    return list;
}

QLineEdit* newField(const QString& name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::ClickFocus);
    return field;
}

// One side of the splitter, which never gets smaller than the least height.
QWidget* newSplitterPanel(const QString& name)
{
    auto* panel = new QWidget;
    panel->setObjectName(name);
    panel->setMinimumHeight(kLeastPanelHeight);
    return panel;
}

// A caption above its control.
QWidget* captioned(QWidget* caption, QWidget* control)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption);
    layout->addWidget(control, 1);
    return column;
}

// Caption and field pairs side by side.
void addFields(QHBoxLayout* row, std::initializer_list<std::pair<QWidget*, QLineEdit*>> fields)
{
    for (const auto& [caption, field] : fields) {
        row->addWidget(caption);
        // Only the fields stretch, so the captions keep their own width and the fields share what
        // is left of the row.
        row->addWidget(field, 1);
    }
}

// Calls apply with the new value if there is no earlier display or if this member differs. The
// member pointer lets one template serve texts and flags alike: with "10" before and "10" now
// nothing is called, with old null the "10" is applied.
template <typename Value, typename Apply>
void showIfChanged(const TServerUnitDisplay* old, const TServerUnitDisplay& now,
                   Value TServerUnitDisplay::*value, Apply apply)
{
    if (!old || old->*value != now.*value) {
        apply(now.*value);
    }
}

} // namespace

// Members are initialised in the order the header declares them, whatever the order here. The
// memos and lists stand before the views that wrap them; a view declared above its widget would
// receive an uninitialised pointer.
TServerPanel::TServerPanel(QWidget* parent)
    : QWidget(parent), fStatusMemo(newMemo(u"mmoStatus"_s, QPlainTextEdit::WidgetWidth)),
      fServerOutputMemo(newMemo(u"mmoDS"_s, QPlainTextEdit::NoWrap)), fStatusMemoView(fStatusMemo),
      fServerOutputMemoView(fServerOutputMemo), fUsersLabel(new QLabel(u"Users"_s)),
      fPilots(newList(u"lstUsers"_s)), fFlightPlans(newList(u"lstFlightplans"_s)), fPilotView(fPilots),
      fFlightPlanView(fFlightPlans), fSplitter(new QSplitter(Qt::Vertical))
{
    fUsersLabel->setObjectName(u"lblUsers"_s);
    fServerOutputMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse events of an item view arrive at its viewport, key events at the view itself. That is
    // why the flight-plan list is watched in both places, while the pilot list, whose keys raise
    // no signal, is watched only at its viewport.
    fPilots->viewport()->installEventFilter(this);
    fFlightPlans->viewport()->installEventFilter(this);
    fFlightPlans->installEventFilter(this);
    fSplitter->installEventFilter(this);

    fSplitter->setObjectName(u"splMain"_s);
    // A collapsible side could be dragged down to nothing in spite of its minimum height.
    fSplitter->setChildrenCollapsible(false);
    fSplitter->addWidget(createUpperPanel());
    // The order of adding fixes the indexes: 0 is the upper side and 1 the lower one, for the
    // stretch factors as well as for the sizes read and set further down.
    fSplitter->addWidget(createLowerPanel());
    // Growing the panel grows the lists above as well as the memo below.
    fSplitter->setStretchFactor(0, 1);
    fSplitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(fSplitter, 1);
    layout->addWidget(createStatusBar());
}

TServerPanel::~TServerPanel()
{
    // The lists go after the panel's own part: their last events must not reach it.
    fPilots->viewport()->removeEventFilter(this);
    fFlightPlans->viewport()->removeEventFilter(this);
    fFlightPlans->removeEventFilter(this);
    fSplitter->removeEventFilter(this);
}

QWidget* TServerPanel::createUpperPanel()
{
    auto* panel = newSplitterPanel(u"pnlTop"_s);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretches 3, 1 and 2 share out the width: 600 pixels become about 300 for the memo, 100
    // for the pilots and 200 for the flight plans, as far as the minimum widths allow.
    layout->addWidget(captioned(new QLabel(u"Status"_s), fStatusMemo), 3);
    layout->addWidget(captioned(fUsersLabel, fPilots), 1);
    layout->addWidget(captioned(new QLabel(u"Flightplans"_s), fFlightPlans), 2);
    return panel;
}

QWidget* TServerPanel::createLowerPanel()
{
    auto* panel = newSplitterPanel(u"pnlBottom"_s);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createFieldRows());
    layout->addWidget(captioned(new QLabel(u"DS Messages from current flight:"_s), fServerOutputMemo), 1);
    // An empty layout holds the place between the memo and the time rows, so that a send line
    // handed over later appears there and not at the end of the panel.
    fSendLineSlot = new QVBoxLayout;
    fSendLineSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fSendLineSlot);
    layout->addWidget(createTimeRows());
    return panel;
}

QWidget* TServerPanel::createFieldRows()
{
    fGameTime = newField(u"edtGameTime"_s);
    fServerStatus = newField(u"edtServerStatus"_s);
    fEstimatedTime = newField(u"edtEstimatedTime"_s);
    // Has no text of its own: the caption changes with the display and comes from its JoinLabel.
    fJoinLabel = new QLabel;
    fJoinLabel->setObjectName(u"lblJoinTime"_s);
    fJoinTime = newField(u"edtJoinTime"_s);
    fLeader = newField(u"edtLeader"_s);
    fTaskDistance = newField(u"edtTaskDistance"_s);
    fDistanceFlown = newField(u"edtDistanceFlown"_s);

    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    addFields(first, {{new QLabel(u"Time in Game:"_s), fGameTime},
                      {new QLabel(u"Status:"_s), fServerStatus},
                      {new QLabel(u"Estimated Time until end of race:"_s), fEstimatedTime}});
    auto* second = new QHBoxLayout;
    addFields(second, {{fJoinLabel, fJoinTime},
                       {new QLabel(u"Leader:"_s), fLeader},
                       {new QLabel(u"Distance:"_s), fTaskDistance},
                       {new QLabel(u"Distance flown:"_s), fDistanceFlown}});
    layout->addLayout(first);
    layout->addLayout(second);
    return rows;
}

QWidget* TServerPanel::createTimeRows()
{
    // The first list holds the object names of the row's parts, the second the captions it can
    // show: two for starting, three for stopping.
    fStartRow = new TServerTimeRow(
        {u"imgStartServer"_s, u"lblStartServer"_s, u"dtpStartTime"_s, u"dtpStartDate"_s,
         u"btnChangeStartDate"_s, u"pmStartServer"_s},
        {u"Start this server automatically at"_s, u"Don't start this server automatically"_s});
    fStopRow = new TServerTimeRow(
        {u"imgStopServer"_s, u"lblStopServer"_s, u"dtpStopTime"_s, u"dtpStopDate"_s, u"btnChangeStopDate"_s,
         u"pmStopServer"_s},
        {u"Don't stop the server"_s, u"Try to stop Server at"_s, u"Force server to stop at"_s});
    // Both rows are of the same class and raise the same signals; connecting them signal to signal
    // gives each row's input its own name, so a receiver needn't ask which row it came from.
    connect(fStartRow, &TServerTimeRow::buttonClicked, this, &TServerPanel::startButtonClicked);
    connect(fStartRow, &TServerTimeRow::modeChosen, this, &TServerPanel::startModeChosen);
    connect(fStartRow, &TServerTimeRow::momentEdited, this, &TServerPanel::startMomentEdited);
    connect(fStopRow, &TServerTimeRow::buttonClicked, this, &TServerPanel::stopButtonClicked);
    connect(fStopRow, &TServerTimeRow::modeChosen, this, &TServerPanel::stopModeChosen);
    connect(fStopRow, &TServerTimeRow::momentEdited, this, &TServerPanel::stopMomentEdited);

    auto* rows = new QWidget;
    auto* layout = new QHBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fStartRow, 1);
    layout->addSpacing(24);
    layout->addWidget(fStopRow, 1);
    return rows;
}

QStatusBar* TServerPanel::createStatusBar()
{
    fStatusBar = new QStatusBar;
    fStatusBar->setObjectName(u"statServer"_s);
    fStatusBar->setSizeGripEnabled(false);
    // The index ties together fStatusPanels, kStatusPanelWidths and the display's StatusPanels, so
    // all three must keep the same length and order.
    for (std::size_t i = 0; i < fStatusPanels.size(); ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(u"statServerPanel"_s + QString::number(i));
        panel->setMinimumWidth(kStatusPanelWidths[i]);
        if (i < 3) {
            panel->setAlignment(Qt::AlignCenter);
        }
        // The status detail takes what is left; the others are as wide as their texts.
        fStatusBar->addWidget(panel, i == kDetailPanel ? 1 : 0);
        fStatusPanels[i] = panel;
    }
    return fStatusBar;
}

void TServerPanel::ShowDisplay(const TServerUnitDisplay& display)
{
    // Null before the first display, which makes the steps below set everything. It points into
    // fShown, so fShown must not be overwritten until the last comparison is done.
    const TServerUnitDisplay* old = fShown ? &*fShown : nullptr;
    if (old && *old == display) {
        return;
    }
    showFields(old, display);
    showStatusPanels(old, display);
    showIfChanged(old, display, &TServerUnitDisplay::ListsEnabled, [this](bool enabled) {
        fPilots->setEnabled(enabled);
        fFlightPlans->setEnabled(enabled);
    });
    showIfChanged(old, display, &TServerUnitDisplay::SendLineEnabled, [this](bool enabled) {
        if (fSendLine) {
            fSendLine->setEnabled(enabled);
        }
    });
    // The rows get their part whenever anything in the display differs; no comparison of the row's
    // own part is made here.
    fStartRow->Show(display.StartRow);
    fStopRow->Show(display.StopRow);
    fShown = display;
}

void TServerPanel::showFields(const TServerUnitDisplay* old, const TServerUnitDisplay& display)
{
    // Pairs each text of the display with its field. A further field needs a line here and a
    // widget made in createFieldRows.
    const std::pair<QString TServerUnitDisplay::*, QLineEdit*> fields[] = {
        {&TServerUnitDisplay::GameTime, fGameTime},
        {&TServerUnitDisplay::ServerStatus, fServerStatus},
        {&TServerUnitDisplay::JoinTime, fJoinTime},
        {&TServerUnitDisplay::Leader, fLeader},
        {&TServerUnitDisplay::TaskDistance, fTaskDistance},
        {&TServerUnitDisplay::DistanceFlown, fDistanceFlown},
        {&TServerUnitDisplay::EstimatedTime, fEstimatedTime},
    };
    for (const auto& [value, field] : fields) {
        QLineEdit* edit = field; // clang 14 cannot capture a structured binding
        showIfChanged(old, display, value, [edit](const QString& text) { edit->setText(text); });
    }
    showIfChanged(old, display, &TServerUnitDisplay::JoinLabel,
                  [this](const QString& text) { fJoinLabel->setText(text); });
    showIfChanged(old, display, &TServerUnitDisplay::UserCount,
                  [this](const QString& text) { fUsersLabel->setText(text); });
}

void TServerPanel::showStatusPanels(const TServerUnitDisplay* old, const TServerUnitDisplay& display)
{
    for (std::size_t i = 0; i < fStatusPanels.size(); ++i) {
        if (!old || old->StatusPanels[i] != display.StatusPanels[i]) {
            QLabel* panel = fStatusPanels[i];
            panel->setText(display.StatusPanels[i]);
            const int textWidth = panel->fontMetrics().horizontalAdvance(display.StatusPanels[i]) + kPanelPadding;
            // The panel is as wide as its text needs but never narrower than its base width. In
            // the first panel, a text of 120 pixels gives 132, one of 60 gives 72 and so stays at
            // 110. A later, shorter text lets the panel shrink again.
            panel->setMinimumWidth(std::max(kStatusPanelWidths[i], textWidth));
        }
    }
}

int TServerPanel::UpperPanelHeight() const
{
    // While a height is waiting, the splitter's own sizes are not yet meaningful, so the waiting
    // one is reported and a caller reads back what it set.
    return fPendingUpperHeight ? *fPendingUpperHeight : fSplitter->sizes().value(0);
}

void TServerPanel::SetUpperPanelHeight(int height)
{
    // Before the splitter is shown its size is not the one it gets: the height waits for the showing,
    // or the growing panels would share out the difference.
    if (!fSplitter->isVisible()) {
        // This also holds for a panel that was shown before and now lies on a hidden tab: the
        // height is applied once more when it reappears.
        fPendingUpperHeight = height;
    }
    ApplyUpperPanelHeight(height);
}

// Keeps the present total unless the lower side would fall below its least height. With sizes 200
// and 300, a height of 150 gives 150 and 350; a height of 450 raises the total from 500 to 530 and
// gives 450 and 80. The splitter then fits these to the space it really has.
void TServerPanel::ApplyUpperPanelHeight(int height)
{
    const QList<int> sizes = fSplitter->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), height + kLeastPanelHeight);
    fSplitter->setSizes({height, total - height});
}

void TServerPanel::SetFlightPlanLineLook(std::function<TTaskLineLook(int row, bool selected)> look)
{
    QAbstractItemDelegate* old = fFlightPlans->itemDelegate();
    fFlightPlans->setItemDelegate(look ? new TLineLookDelegate(std::move(look), fFlightPlans)
                                       : new QStyledItemDelegate(fFlightPlans));
    // A view does not own its delegate, so the replaced one would stay until the list goes. It is
    // deleted only after the new one is set, and only if the list is its parent; a delegate
    // belonging to someone else is left alone.
    if (old && old->parent() == fFlightPlans) {
        delete old;
    }
    // The lines already on the screen must be drawn again with the new look.
    fFlightPlans->viewport()->update();
}

void TServerPanel::SetSendLine(QWidget* sendLine)
{
    // The panel owns the line, so the former one goes first; deleting it also takes it out of the
    // layout. Passing null just removes it.
    delete fSendLine;
    fSendLine = sendLine;
    if (!sendLine) {
        return;
    }
    fSendLineSlot->addWidget(sendLine);
    // ShowDisplay touches the line only when SendLineEnabled changes, so a line arriving later
    // takes its state from the last display. Before the first display it is disabled.
    sendLine->setEnabled(fShown && fShown->SendLineEnabled);
}

bool TServerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fSplitter && event->type() == QEvent::Show && fPendingUpperHeight) {
        const int height = *fPendingUpperHeight;
        // Cleared before it is applied, so it works for one showing only: a later one does not
        // undo a height the user has dragged since.
        fPendingUpperHeight.reset();
        ApplyUpperPanelHeight(height);
    }
    const bool onPilots = watched == fPilots->viewport();
    const bool onFlightPlans = watched == fFlightPlans->viewport();
    if ((onPilots || onFlightPlans) && event->type() == QEvent::MouseButtonPress) {
        // Every button selects the line under the pointer, so a menu opened by the right one acts on it.
        QListWidget* list = onPilots ? fPilots : fFlightPlans;
        // The event's position is relative to the viewport, which is what itemAt expects.
        selectLineUnderPointer(list, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (onFlightPlans) {
            emit flightPlanSelectionChanged();
        }
        // The press ends here: the list's own handling would otherwise run after it and could
        // change the selection just made.
        return true;
    }
    // The list handles the key press before the release arrives, so the receiver finds the new
    // selection. The signal comes for every key, even one that moves nothing, and the event still
    // goes on to the list.
    if (watched == fFlightPlans && event->type() == QEvent::KeyRelease) {
        emit flightPlanSelectionChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void TServerPanel::selectLineUnderPointer(QListWidget* list, const QPoint& position)
{
    QListWidgetItem* item = list->itemAt(position);
    // Focus comes first because a list may pick a current line by itself on gaining it; the steps
    // below then have the last word.
    list->setFocus(Qt::MouseFocusReason);
    if (!item) {
        // Selection and current line are separate in an item view, so a click on empty space has
        // to clear both, or code asking for the current row would still get the old one.
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentItem(item);
    item->setSelected(true);
}

