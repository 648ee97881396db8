#pragma once

#include <QString>

#include <functional>

// A file to open or to save, as the operator chooses it.
struct TFileDialogRequest
{
    QString Folder; // where the dialog starts; empty: where it was last
    // Qt's form: "Flightplan (*.fpl);;All Files (*.*)".
    QString Filter;
};

// Where the logic asks the operator for a file: a file dialog in the window, a script in tests. The
// logic never waits for the choice by blocking; onChosen gets the full path, once, and only when a
// file was chosen.
class TFileDialogs
{
public:
    virtual ~TFileDialogs() = default;

    virtual void ChooseFileToOpen(const TFileDialogRequest& request, std::function<void(const QString&)> onChosen) = 0;
    virtual void ChooseFileToSave(const TFileDialogRequest& request, std::function<void(const QString&)> onChosen) = 0;
};
