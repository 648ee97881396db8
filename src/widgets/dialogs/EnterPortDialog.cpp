/*
 * Asks for one port and stays open until the entry is usable or the user gives up. OK leads to
 * AcceptPort, which stores the number and accepts, or passes a message to RefuseEntry. Each way of
 * ending the dialog runs through done, where the result decides whether the stored port survives.
 */
#include "widgets/dialogs/EnterPortDialog.h"

#include "widgets/dialogs/ErrorMessage.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEnterPort::TfrmEnterPort(int initialPort, QWidget* parent)
    : QDialog(parent), edtPort(new QLineEdit(QString::number(initialPort), this)), fPort(initialPort)
{
    setObjectName(QStringLiteral("frmEnterPort"));
    setWindowTitle(QStringLiteral("Enter Port"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    edtPort->setObjectName(QStringLiteral("edtPort"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Free port:"), edtPort);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmEnterPort::AcceptPort);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmEnterPort::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtPort->selectAll();
}

void TfrmEnterPort::AcceptPort()
{
    bool isNumber = false;
    // Base 10 reads "080" as 80 and refuses "0x50". A number too large for int also clears
    // isNumber and gets the no-number message.
    const int port = edtPort->text().trimmed().toInt(&isNumber, 10);
    if (!isNumber) {
        RefuseEntry(kNoNumberMessage);
    } else if (port < 1) {
        RefuseEntry(kBelowOneMessage);
    } else {
        fPort = port;
        accept();
    }
}

void TfrmEnterPort::RefuseEntry(const QString& message)
{
    ShowErrorMessage(this, message, [this] {
        edtPort->setFocus();
        edtPort->selectAll();
    });
}

void TfrmEnterPort::done(int result)
{
    if (result != Accepted) {
        // Until now fPort may still hold the initial port, which must not pass for an answer.
        fPort = -1;
    }
    QDialog::done(result);
}
