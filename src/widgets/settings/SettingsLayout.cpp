/*
 * Creates the labelled controls and layouts that the settings pages are put together from. The
 * widgets are made without a parent and pass to the page once the layout they were added to is
 * installed on it. NumberEdit and WarningLabel add nothing to a layout, so their caller has to
 * place the result.
 */
#include "SettingsLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QVBoxLayout* PageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

QCheckBox* AddCheck(QBoxLayout* layout, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    layout->addWidget(box);
    return box;
}

QGroupBox* AddGroup(QBoxLayout* layout, const QString& caption)
{
    auto* group = new QGroupBox(caption);
    layout->addWidget(group);
    return group;
}

QLineEdit* NumberEdit()
{
    auto* edit = new QLineEdit;
    edit->setMaximumWidth(80);
    return edit;
}

QLineEdit* AddRow(QFormLayout* form, const QString& caption)
{
    auto* edit = new QLineEdit;
    form->addRow(caption, edit);
    return edit;
}

QLineEdit* AddPasswordRow(QFormLayout* form, const QString& caption)
{
    QLineEdit* edit = AddRow(form, caption);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLineEdit* AddNumberRow(QFormLayout* form, const QString& caption, const QString& unit)
{
    QLineEdit* edit = NumberEdit();
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    if (!unit.isEmpty()) {
        row->addWidget(new QLabel(unit));
    }
    row->addStretch();
    // The label's accelerator leads to the number.
    auto* label = new QLabel(caption);
    // addRow makes a buddy by itself only when the field is a widget; here the field is a layout,
    // so the link is set by hand.
    label->setBuddy(edit);
    form->addRow(label, row);
    return edit;
}

QButtonGroup* AddRadios(QBoxLayout* layout, const QStringList& captions)
{
    // A button group is not a widget, so the layout becomes its parent and deletes it.
    auto* group = new QButtonGroup(layout);
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i]);
        // The id is the caption's index, so reordering captions changes what a stored number
        // means.
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

QPushButton* AddButton(QBoxLayout* layout, const QString& caption)
{
    auto* button = new QPushButton(caption);
    layout->addWidget(button);
    return button;
}

QLabel* WarningLabel()
{
    auto* label = new QLabel;
    label->setStyleSheet(QStringLiteral("color: red;"));
    label->setWordWrap(true);
    return label;
}
