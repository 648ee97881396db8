// The pages of the chat automation: automatic and periodical texts, bad words, the vote kick and the
// warnings before a server closes.

#include "supervision/AutomaticTextEventNames.h"
#include "widgets/settings/SettingsDialog.h"
#include "widgets/settings/SettingsLayout.h"
#include "widgets/settings/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Events with a text are bold, and green while not selected.
void MarkEvents(QListWidget* list, const TStringArray& texts)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // value gives an empty string for an index past the end, so a list of texts shorter than
        // the list of events just leaves the remaining events unmarked.
        const bool hasText = !texts.value(i).isEmpty();
        QFont font = item->font();
        font.setBold(hasText);
        item->setFont(font);
        // The empty brush takes back a colour set earlier, so an event returns to the normal
        // colour when its text is deleted or it becomes the current row.
        item->setForeground(hasText && i != list->currentRow() ? QBrush(Qt::darkGreen) : QBrush());
    }
}

// Builds the event list with one editor beside it. The editor is wired by hand and not through the
// binder, since the text it edits depends on the selected row. Its edits therefore do not run the
// dialog's Changed; MarkEvents alone updates the display.
QWidget* CreateEventTexts(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    auto* box = new QGroupBox(u"Automatic Text"_s);
    auto* layout = new QHBoxLayout(box);
    auto* events = new QListWidget;
    events->setObjectName(u"lstEvents"_s);
    // The row number serves as the index into both the names and c.AutomaticText, so the list must
    // keep the order of the names and must not be sorted.
    events->addItems(AutomaticTextEvent::Names());
    events->setMinimumWidth(260);
    layout->addWidget(events);
    auto* textColumn = new QVBoxLayout;
    layout->addLayout(textColumn, 1);
    auto* label = new QLabel;
    label->setWordWrap(true);
    textColumn->addWidget(label);
    auto* text = new QPlainTextEdit;
    text->setObjectName(u"mmoEventText"_s);
    textColumn->addWidget(text);
    // Shows the text of the current row. With no row selected, currentRow is -1: value then gives
    // an empty text, the editor is disabled and the label is emptied.
    auto show = [events, label, text, &c] {
        const int row = events->currentRow();
        // Without the blocker, setPlainText would raise textChanged and run the edit handler
        // below, as if the operator had typed the text.
        const QSignalBlocker blocker(text);
        text->setPlainText(c.AutomaticText.value(row));
        text->setEnabled(row >= 0);
        label->setText(row >= 0 ? u"Enter the \""_s + AutomaticTextEvent::Names()[row] + u"\" text here:"_s : QString());
        MarkEvents(events, c.AutomaticText);
    };
    QObject::connect(events, &QListWidget::currentRowChanged, box, show);
    // Every edit goes into the selected event's text: selecting another keeps it.
    QObject::connect(text, &QPlainTextEdit::textChanged, box, [events, text, &c] {
        const int row = events->currentRow();
        // Writing by index needs an existing entry, unlike the reading with value above, so both
        // ends of the range are checked.
        if (row >= 0 && row < c.AutomaticText.size()) {
            c.AutomaticText[row] = text->toPlainText();
            MarkEvents(events, c.AutomaticText);
        }
    });
    // The dialog runs this again on each Refresh and each change of the tree's selection, which
    // brings the editor back in line with the configuration.
    context.Refreshers.push_back(show);
    // Comes after the connections: moving from no row to row 0 raises currentRowChanged, and that
    // fills the label and the editor for the first time.
    events->setCurrentRow(0);
    return box;
}

} // namespace

QWidget* CreateAutomaticTextPage(TSettingsPageContext& context)
{
    // A reference into the editor's configuration. The lambdas below capture it by reference and
    // run long after this method has returned, so it must not become a local copy.
    TConfiguration& c = context.Config();
    TSettingsBinder& binder = context.Binder;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    layout->addWidget(CreateEventTexts(context));

    QGroupBox* periodical = AddGroup(layout, u"Periodical text"_s);
    auto* periodicalLayout = new QVBoxLayout(periodical);
    auto* everyRow = new QHBoxLayout;
    periodicalLayout->addLayout(everyRow);
    // The return type bool& has to be written out. Without it the lambda would return a copy, and
    // the binder would have nothing to write to. The same holds for the other fields.
    binder.Check(AddCheck(everyRow, u"&Periodical text every"_s),
                 [&c]() -> bool& { return c.PeriodicalText.UsePeriodicalText; });
    QLineEdit* every = NumberEdit();
    everyRow->addWidget(every);
    everyRow->addWidget(new QLabel(u"Minutes"_s));
    everyRow->addStretch();
    binder.Number(every, TNumberField::PeriodicalTextEveryMinute,
                  [&c]() -> std::int32_t& { return c.PeriodicalText.EveryMinute; });
    auto* periodicalText = new QLineEdit;
    periodicalLayout->addWidget(periodicalText);
    binder.Text(periodicalText, [&c]() -> QString& { return c.PeriodicalText.PeriodicalText; });
    QCheckBox* stop = AddCheck(periodicalLayout, u"Stop, when Race start"_s);
    binder.Check(stop, [&c]() -> bool& { return c.PeriodicalText.StopWhenRaceStarts; });

    QGroupBox* wrap = AddGroup(layout, u"Wordwrap"_s);
    auto* wrapLayout = new QHBoxLayout(wrap);
    wrapLayout->addWidget(new QLabel(u"Letters per Line:"_s));
    QLineEdit* letters = NumberEdit();
    letters->setObjectName(u"edWordWrap"_s);
    wrapLayout->addWidget(letters);
    wrapLayout->addWidget(new QLabel(u"Enter 0 to disable wordwrap."_s));
    wrapLayout->addStretch();
    binder.Number(letters, TNumberField::WordWrap, [&c]() -> std::int32_t& { return c.WordWrap; });
    // The dialog calls this from Changed with the states worked out by the editor. The check box
    // itself is not among the controls, so it can still be ticked when the rest is disabled.
    context.Enablers.push_back([every, periodicalText, stop](const TSettingsEnabling& on) {
        every->setEnabled(on.PeriodicalText);
        periodicalText->setEnabled(on.PeriodicalText);
        stop->setEnabled(on.PeriodicalText);
    });
    return page;
}

// Builds the page for unwanted words. The word list is not bound to a field: adding and deleting
// go through the editor, and fill then draws the list anew from the configuration. The check box,
// the action and the warning use the binder.
QWidget* CreateBadWordsPage(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    TSettingsEditor& editor = context.Editor;
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    context.Binder.Check(AddCheck(layout, u"&Use bad word kicking"_s), [&c]() -> bool& { return c.BadWords.UseIt; });
    // Holds everything on the page except the check box, so that one setEnabled at the end
    // switches the list, the buttons, the action and the warning together.
    auto* controls = new QWidget;
    auto* controlsLayout = new QVBoxLayout(controls);
    layout->addWidget(controls);
    auto* words = new QListWidget;
    words->setObjectName(u"lstBadWords"_s);
    controlsLayout->addWidget(words);
    auto* buttons = new QHBoxLayout;
    controlsLayout->addLayout(buttons);
    QPushButton* add = AddButton(buttons, u"&Add"_s);
    QPushButton* remove = AddButton(buttons, u"&Delete"_s);
    buttons->addStretch();
    auto fill = [words, &c] {
        // Without clearing, each refresh would append the words once more. The selection is lost
        // with the old items.
        words->clear();
        words->addItems(c.BadWords.BadWords);
    };
    context.Refreshers.push_back(fill);
    QObject::connect(add, &QPushButton::clicked, page, [&dialog, &editor, fill] {
        // The word is asked through the dialog's replaceable hook. Only AlreadyListed brings a
        // message, while the list is drawn again after each outcome.
        if (editor.AddBadWord(dialog.EnterBadWord()) == TBadWordAdding::AlreadyListed) {
            dialog.ShowMessage(u"Information"_s, u"You already entered this word to the list!"_s);
        }
        fill();
    });
    QObject::connect(remove, &QPushButton::clicked, page, [&editor, words, fill] {
        // With no word selected the row is -1, and the editor receives it unchanged, so
        // DeleteBadWord has to cope with that value.
        editor.DeleteBadWord(words->currentRow());
        fill();
    });
    auto* form = new QFormLayout;
    controlsLayout->addLayout(form);
    auto* action = new QComboBox;
    // The position of an entry is the number stored in Action: choosing "Kick after one warning"
    // stores 2. Reordering the entries would change the meaning of settings already saved.
    action->addItems({u"Kick immediately"_s, u"Ban immediately"_s, u"Kick after one warning"_s,
                      u"Ban after one warning"_s});
    form->addRow(u"Action:"_s, action);
    context.Binder.Choice(
        action, [&c] { return static_cast<int>(c.BadWords.Action); },
        [&c](int value) { c.BadWords.Action = static_cast<std::uint8_t>(value); });
    context.Binder.Text(AddRow(form, u"Warning:"_s), [&c]() -> QString& { return c.BadWords.Warning; });
    context.Enablers.push_back([controls](const TSettingsEnabling& on) { controls->setEnabled(on.BadWords); });
    return page;
}

// Builds a page with two independent settings. The vote kick is a single check box, while the
// warning before a forced closing has its own minutes and text, grouped in a widget that is
// enabled as a whole.
QWidget* CreateKickingPage(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    TSettingsBinder& binder = context.Binder;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    binder.Check(AddCheck(layout, u"Use the VoteForKick feature - enables command \"startvotekick <user>\""_s),
                 [&c]() -> bool& { return c.UseVoteKick; });
    binder.Check(AddCheck(layout, u"Send warning to users on sever if you choose \"Force closing of server\""_s),
                 [&c]() -> bool& { return c.ForceClosingWarning.SendWarning; });
    auto* warning = new QWidget;
    auto* warningLayout = new QVBoxLayout(warning);
    layout->addWidget(warning);
    auto* row = new QHBoxLayout;
    warningLayout->addLayout(row);
    row->addWidget(new QLabel(u"Send it"_s));
    QLineEdit* minutes = NumberEdit();
    minutes->setObjectName(u"edForceClosingMinutes"_s);
    row->addWidget(minutes);
    row->addWidget(new QLabel(u"minutes before closing the server."_s));
    row->addStretch();
    // The minutes are checked and stored when the field is left, whereas the warning text below is
    // stored with each keystroke.
    binder.Number(minutes, TNumberField::ForceClosingBeforeMinutes,
                  [&c]() -> std::int32_t& { return c.ForceClosingWarning.BeforeMinutes; });
    auto* text = new QLineEdit;
    warningLayout->addWidget(text);
    binder.Text(text, [&c]() -> QString& { return c.ForceClosingWarning.WarningText; });
    context.Enablers.push_back([warning](const TSettingsEnabling& on) { warning->setEnabled(on.ForceClosingWarning); });
    return page;
}

QWidget* CreateClosingPage(TSettingsPageContext& context)
{
    // Refers to the part of the configuration itself, so the field lambdas that capture it stay
    // valid after this method returns, as long as the editor keeps its configuration in place.
    TCloseServerAfterAllLandingConfig& closing = context.Config().CloseServerAfterAllLanding;
    TSettingsBinder& binder = context.Binder;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    binder.Check(AddCheck(row, u"Close server after"_s), [&closing]() -> bool& { return closing.CloseServer; });
    QLineEdit* minutes = NumberEdit();
    minutes->setObjectName(u"edCloseAfterMinutes"_s);
    row->addWidget(minutes);
    row->addWidget(new QLabel(u"minutes"_s));
    row->addStretch();
    binder.Number(minutes, TNumberField::CloseServerAfterMinutes,
                  [&closing]() -> std::int32_t& { return closing.AfterMinutes; });
    // Completes the sentence begun by the check box and the minutes in the row above, so the
    // wording of the three belongs together.
    auto* explanation = new QLabel(u"when all pilots are landed even if they are still connected to the server."_s);
    layout->addWidget(explanation);
    auto* options = new QWidget;
    auto* optionsLayout = new QVBoxLayout(options);
    layout->addWidget(options);
    binder.Check(AddCheck(optionsLayout, u"Close only when nobody is talks for at least 20 seconds"_s),
                 [&closing]() -> bool& { return closing.OnlyWhenNobodyTalks; });
    binder.Check(AddCheck(optionsLayout, u"Send warning before closing the server"_s),
                 [&closing]() -> bool& { return closing.SendWarning; });
    auto* warning = new QLineEdit;
    optionsLayout->addWidget(warning);
    binder.Text(warning, [&closing]() -> QString& { return closing.Warning; });
    // The minutes lie outside the options widget and need their own call. The warning line lies
    // inside it, and Qt keeps a child disabled while its parent is, so it can be edited only when
    // both flags are on.
    context.Enablers.push_back([minutes, options, warning](const TSettingsEnabling& on) {
        minutes->setEnabled(on.ClosingOptions);
        options->setEnabled(on.ClosingOptions);
        warning->setEnabled(on.ClosingWarning);
    });
    return page;
}
