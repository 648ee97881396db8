/*
 * Lists the placeholders for file names in a small tool window, one label for each entry of Lines.
 * The window only informs: it replaces no placeholders and returns no choice. It deletes itself on
 * closing, so it has to be created with new.
 */
#include "widgets/dialogs/ShowVariablesDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QStringList& TfrmShowVariables::Lines()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList lines{
        QStringLiteral("<SERVERNAME> = Public server name"),
        QStringLiteral("<DISPLAYNAME> = Internal server name"),
        QStringLiteral("<STARTDATE> = Date of the start of the currect flightplan (UTC)"),
        QStringLiteral("<STARTTIME> = Time of the start of the currect flightplan (UTC)"),
        QStringLiteral("<DATE> = Current date (UTC)"),
        QStringLiteral("<TIME> = Current time (UTC)"),
        QStringLiteral("<FPL> = Filename of the used flightplan"),
        QStringLiteral("<RACENUMBER> = Number of the race"),
    };
    return lines;
}

TfrmShowVariables::TfrmShowVariables(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowVariables"));
    setWindowTitle(QStringLiteral("Variables for the filenames"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* group = new QGroupBox(QStringLiteral("Filename variables"), this);
    auto* list = new QVBoxLayout(group);
    for (const QString& line : Lines()) {
        auto* label = new QLabel(line, group);
        // By default a label guesses between plain and rich text. These lines begin with a name in
        // angle brackets, which must appear as written and not be taken for a tag.
        label->setTextFormat(Qt::PlainText);
        list->addWidget(label);
    }
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &TfrmShowVariables::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The window takes its size from the list, so it grows with added lines and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
