/*
 * Mirrors one display record into a row of widgets and turns the user's actions into signals. Show
 * compares the new record with the last one in fShown and passes on only what differs: the moment
 * to showMoment, the rest to showLook. A click on the mode label goes through eventFilter to
 * openModeMenu, and both rely on fShown for whether and what to offer. Choosing a mode changes
 * nothing here; the label follows with the next Show.
 */
#include "widgets/ServerTimeRow.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kPictureSize = 16;

// Pictures by the numbers the unit gives: the button's 1 armed, 2 being edited; the mode's 0 don't
// stop, 1 try to stop, 2 force to stop, 3 start armed, 4 no start.
QIcon ButtonPicture(const QStyle* style, int picture)
{
    return style->standardIcon(picture == 2 ? QStyle::SP_DialogApplyButton
                                            : QStyle::SP_FileDialogDetailedView);
}

QIcon ModePicture(const QStyle* style, int picture)
{
    switch (picture) {
    case 1:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 2:
        return style->standardIcon(QStyle::SP_BrowserStop);
    case 3:
        return style->standardIcon(QStyle::SP_MediaPlay);
    case 4:
        return style->standardIcon(QStyle::SP_MediaPause);
    // Takes 0 and also any number outside 1 to 4.
    default:
        return style->standardIcon(QStyle::SP_DialogNoButton);
    }
}

QColor ModeColour(TModeLabelColour colour, const QPalette& palette)
{
    switch (colour) {
    case TModeLabelColour::Navy:
        return QColor(0, 0, 128);
    case TModeLabelColour::Green:
        return QColor(0, 128, 0);
    case TModeLabelColour::Red:
        return QColor(255, 0, 0);
    case TModeLabelColour::Black:
        return QColor(0, 0, 0);
    case TModeLabelColour::WindowText:
        // Leaves the switch for the palette's colour below, so this text follows the desktop's
        // colour scheme instead of a fixed value.
        break;
    }
    return palette.color(QPalette::WindowText);
}

} // namespace

TServerTimeRow::TServerTimeRow(const TServerTimeRowNames& names, QStringList modes, QWidget* parent)
    : QWidget(parent), fPicture(new QLabel(this)), fMode(new QLabel(this)), fTime(new QTimeEdit(this)),
      fDate(new QDateEdit(this)), fButton(new QToolButton(this)), fMenuName(names.Menu),
      fModes(std::move(modes))
{
    fPicture->setObjectName(names.Picture);
    fMode->setObjectName(names.Mode);
    fTime->setObjectName(names.Time);
    fDate->setObjectName(names.Date);
    fButton->setObjectName(names.Button);
    fPicture->setFixedSize(kPictureSize, kPictureSize);
    fTime->setDisplayFormat(u"HH:mm"_s);
    fDate->setCalendarPopup(true);
    fButton->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fPicture);
    layout->addWidget(fMode, 1);
    layout->addWidget(fTime);
    layout->addWidget(fDate);
    layout->addWidget(fButton);

    // A plain label has no clicked signal, so its mouse events are watched instead.
    fMode->installEventFilter(this);
    connect(fButton, &QToolButton::clicked, this, &TServerTimeRow::buttonClicked);
    // Either field reports the whole moment, date and time together. These signals also fire when
    // code sets a field, which is why showMoment blocks them.
    connect(fTime, &QTimeEdit::timeChanged, this, [this] { emit momentEdited(Moment()); });
    connect(fDate, &QDateEdit::dateChanged, this, [this] { emit momentEdited(Moment()); });
}

TDateTime TServerTimeRow::Moment() const
{
    return TDateTime::fromDateAndTime(fDate->date(), fTime->time());
}

void TServerTimeRow::Show(const TTimeRowDisplay& row)
{
    // An unchanged record costs no repaint and leaves the fields alone, so Show may be called as
    // often as the caller likes.
    if (fShown && *fShown == row) {
        return;
    }
    // Compares with the last record shown, not with the fields, so an edit in progress survives.
    // If 10:00 was shown, the user typed 10:30 and a record with 10:00 and a new colour arrives,
    // the field keeps 10:30.
    if (!fShown || fShown->Moment != row.Moment) {
        showMoment(row.Moment);
    }
    showLook(row);
    fShown = row;
}

void TServerTimeRow::showMoment(TDateTime moment)
{
    // The unit set it: no edit to report.
    const QSignalBlocker blockTime(fTime);
    const QSignalBlocker blockDate(fDate);
    fTime->setTime(moment.time());
    fDate->setDate(moment.date());
}

void TServerTimeRow::showLook(const TTimeRowDisplay& row)
{
    fMode->setText(row.Mode);
    // The row's own palette: the label's holds the colour it was given last.
    QPalette palette = fMode->palette();
    palette.setColor(QPalette::WindowText, ModeColour(row.Colour, this->palette()));
    fMode->setPalette(palette);
    QFont font = fMode->font();
    font.setUnderline(row.Clickable);
    fMode->setFont(font);
    fMode->setCursor(row.Clickable ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    fPicture->setPixmap(ModePicture(style(), row.ModePicture).pixmap(kPictureSize, kPictureSize));
    // The number stays readable on the widget, since a pixmap does not tell which picture was
    // chosen.
    fPicture->setProperty("picture", row.ModePicture);

    fTime->setEnabled(row.FieldsEnabled);
    fDate->setEnabled(row.FieldsEnabled);
    fButton->setVisible(row.ButtonVisible);
    fButton->setIcon(ButtonPicture(style(), row.ButtonPicture));
    fButton->setProperty("picture", row.ButtonPicture);
}

bool TServerTimeRow::eventFilter(QObject* watched, QEvent* event)
{
    // Testing fShown first means no menu opens before the first Show, and openModeMenu can read
    // fShown without a test of its own.
    if (watched == fMode && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && fShown && fShown->Clickable) {
        openModeMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TServerTimeRow::openModeMenu()
{
    // Drops the menu of the previous opening, null the first time, so that the entries match the
    // mode shown now.
    delete fMenu;
    fMenu = new QMenu(this);
    fMenu->setObjectName(fMenuName);
    for (const QString& mode : fModes) {
        if (mode != fShown->Mode) {
            connect(fMenu->addAction(mode), &QAction::triggered, this,
                    [this, mode] { emit modeChosen(mode); });
        }
    }
    // popup returns at once, so the menu has to live on in the member after this method ends.
    fMenu->popup(fMode->mapToGlobal(fMode->rect().bottomLeft()));
}
