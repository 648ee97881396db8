#pragma once

#include <QString>

class QWidget;
class TfrmOpenTextFile;

// A text file beside the program that the Help menu shows in the text viewer.
struct THelpText
{
    QString FileName;
    QString Title;

    static THelpText StartParameters();
    static THelpText OpenSslLicense();
    static THelpText MagicCommands();

    // The file in the program's folder.
    QString Path() const;
    // Opens it in a new text viewer; dataFolder keeps the viewer's placement.
    TfrmOpenTextFile* Show(const QString& dataFolder, QWidget* parent) const;
};
