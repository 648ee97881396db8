/*
 * Serves opening and saving with one routine, Open, which differs only in name and modes and
 * returns before the user has chosen.
 */
#include "widgets/WidgetFileDialogs.h"

#include <QFileDialog>

void TWidgetFileDialogs::ChooseFileToOpen(const TFileDialogRequest& request,
                                          std::function<void(const QString&)> onChosen)
{
    Open(false, request, std::move(onChosen));
}

void TWidgetFileDialogs::ChooseFileToSave(const TFileDialogRequest& request,
                                          std::function<void(const QString&)> onChosen)
{
    Open(true, request, std::move(onChosen));
}

void TWidgetFileDialogs::Open(bool toSave, const TFileDialogRequest& request,
                              std::function<void(const QString&)> onChosen)
{
    auto* dialog = new QFileDialog(fParent, QString(), request.Folder, request.Filter);
    dialog->setObjectName(toSave ? QStringLiteral("dlgSaveFPL") : QStringLiteral("dlgOpenFPL"));
    // Nobody keeps a pointer to the dialog, so it frees itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(toSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, while opening requires an existing file.
    dialog->setFileMode(toSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The connection owns the callback and goes with the dialog. Cancelling emits no fileSelected,
    // so the callback then never runs.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [onChosen = std::move(onChosen)](const QString& file) {
                         if (!file.isEmpty()) {
                             onChosen(file);
                         }
                     });
    dialog->open();
}
