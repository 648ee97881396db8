#pragma once

#include "supervision/FileDialogs.h"

#include <QPointer>
#include <QWidget>

// The operator's file choices as window-modal file dialogs that do not block the event loop: the
// servers stay supervised while a dialog is open.
class TWidgetFileDialogs final : public TFileDialogs
{
public:
    explicit TWidgetFileDialogs(QWidget* parent) : fParent(parent) {}

    void ChooseFileToOpen(const TFileDialogRequest& request, std::function<void(const QString&)> onChosen) override;
    void ChooseFileToSave(const TFileDialogRequest& request, std::function<void(const QString&)> onChosen) override;

private:
    void Open(bool toSave, const TFileDialogRequest& request, std::function<void(const QString&)> onChosen);

    QPointer<QWidget> fParent;
};
