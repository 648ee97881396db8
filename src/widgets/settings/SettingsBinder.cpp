/*
 * Each binding method adds a loader that copies a field into its control, and a connection that
 * writes the operator's input back through Store. Load runs the loaders in the order of binding. A
 * field is a function returning a reference and is called afresh at each load and store, so one
 * control can serve whichever record is selected at that moment.
 */
#include "SettingsBinder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

TSettingsBinder::TSettingsBinder(QObject* parent, Changed changed, ShowError showError)
    : QObject(parent), fChanged(std::move(changed)), fShowError(std::move(showError))
{
}

void TSettingsBinder::Store(const std::function<void()>& store)
{
    if (fLoading) {
        return;
    }
    store();
    if (fChanged) {
        fChanged();
    }
}

void TSettingsBinder::Load()
{
    // Some setters, such as setChecked and setPlainText, raise the same signals as the operator's
    // input. While the flag is set, Store drops them, so loading neither writes fields nor runs
    // fChanged.
    fLoading = true;
    for (const auto& load : fLoaders) {
        load();
    }
    fLoading = false;
}

void TSettingsBinder::Check(QAbstractButton* box, Field<bool> field)
{
    fLoaders.push_back([box, field] { box->setChecked(field()); });
    connect(box, &QAbstractButton::toggled, this, [this, field](bool on) { Store([&] { field() = on; }); });
}

void TSettingsBinder::Text(QLineEdit* edit, Field<QString> field)
{
    fLoaders.push_back([edit, field] { edit->setText(field()); });
    // textEdited is raised by typing but not by setText, so neither loading nor a correction comes
    // through here.
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { Store([&] { field() = text; }); });
}

void TSettingsBinder::Text(QPlainTextEdit* edit, Field<QString> field)
{
    fLoaders.push_back([edit, field] { edit->setPlainText(field()); });
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, edit, field] { Store([&] { field() = edit->toPlainText(); }); });
}

void TSettingsBinder::Secret(QLineEdit* edit, Field<TSecret> field)
{
    edit->setEchoMode(QLineEdit::Password);
    fLoaders.push_back([edit, field] { edit->setText(field().Reveal()); });
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { Store([&] { field() = TSecret(text); }); });
}

void TSettingsBinder::Required(QLineEdit* edit, Field<QString> field, QString defaultText)
{
    Text(edit, field);
    // Text has already stored what was typed, even an empty entry, so only a corrected text has to
    // be stored again here.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field, defaultText] {
        const TFieldCheck check = CheckRequiredText(edit->text(), defaultText);
        if (!check.Corrected()) {
            return;
        }
        edit->setText(check.Text);
        Store([&] { field() = check.Text; });
        fShowError(kFieldErrorTitle, check.Message);
    });
}

void TSettingsBinder::Number(QLineEdit* edit, TNumberField kind, Field<std::int32_t> field)
{
    fLoaders.push_back([edit, field] { edit->setText(QString::number(field())); });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, kind, field] {
        const TFieldCheck check = CheckNumber(kind, edit->text());
        // Corrected first: the message box takes the focus, and leaving again finds a valid entry.
        edit->setText(check.Text);
        // Leaving the field without a new value stores nothing and so does not run fChanged.
        if (field() != check.Value) {
            Store([&] { field() = check.Value; });
        }
        if (check.Corrected()) {
            fShowError(kFieldErrorTitle, check.Message);
        }
    });
}

void TSettingsBinder::Choice(QButtonGroup* group, std::function<int()> get, std::function<void(int)> set)
{
    fLoaders.push_back([group, get] {
        // An id without a button gives null, and the group then keeps its selection.
        if (QAbstractButton* button = group->button(get())) {
            button->setChecked(true);
        }
    });
    connect(group, &QButtonGroup::idToggled, this, [this, set](int id, bool on) {
        // Switching buttons raises the signal twice, once for the button going off; only the one
        // going on carries the new value.
        if (on) {
            Store([&] { set(id); });
        }
    });
}

void TSettingsBinder::Choice(QComboBox* box, std::function<int()> get, std::function<void(int)> set, int offset)
{
    // With offset 1, the value 3 shows entry 2, and choosing entry 2 stores 3 again.
    fLoaders.push_back([box, get, offset] { box->setCurrentIndex(get() - offset); });
    connect(box, &QComboBox::currentIndexChanged, this, [this, set, offset](int index) {
        // Index -1 means that no entry is selected, so there is no value to store.
        if (index >= 0) {
            Store([&] { set(index + offset); });
        }
    });
}
