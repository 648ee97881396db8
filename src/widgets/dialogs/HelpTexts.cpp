/*
 * Ties each help text's file name to its window title and opens the pair in a TfrmOpenTextFile
 * viewer.
 */
#include "widgets/dialogs/HelpTexts.h"

#include "widgets/dialogs/OpenTextFileDialog.h"

#include <QCoreApplication>
#include <QDir>

THelpText THelpText::StartParameters()
{
    return {QStringLiteral("Startparameter.txt"), QStringLiteral("Start Parameter Help")};
}

THelpText THelpText::OpenSslLicense()
{
    return {QStringLiteral("OpenSSL License.txt"), QStringLiteral("The OpenSSL toolkit license")};
}

THelpText THelpText::MagicCommands()
{
    return {QStringLiteral("MagicCommands.txt"), QStringLiteral("Magic Commands Help")};
}

QString THelpText::Path() const
{
    // Built from the program's folder because the working directory depends on how the program was
    // started.
    return QDir(QCoreApplication::applicationDirPath()).filePath(FileName);
}

TfrmOpenTextFile* THelpText::Show(const QString& dataFolder, QWidget* parent) const
{
    return TfrmOpenTextFile::Open(dataFolder, Title, Path(), parent);
}
