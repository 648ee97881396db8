/*
 * Builds the error box on the heap and opens it without waiting, so callers go on while it is
 * shown.
 */
#include "widgets/dialogs/ErrorMessage.h"

#include <QMessageBox>

void ShowErrorMessage(QWidget* parent, const QString& text, std::function<void()> afterwards)
{
    auto* box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // With a parent only that window's chain is blocked; without one the whole application is.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (afterwards) {
        QObject::connect(box, &QMessageBox::finished, box,
                         [afterwards = std::move(afterwards)] { afterwards(); });
    }
    box->open();
}
