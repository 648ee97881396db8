#include "DataFolderChooser.h"

#include "PendrelConfigFile.h"

#include "core/FileFunctions.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

QString withDelimiter(const QString& directory)
{
    return directory.endsWith(u'/') || directory.isEmpty() ? directory : directory + u'/';
}

TDataFolderChoice determined(const QString& directory)
{
    TDataFolderChoice choice;
    choice.Directory = withDelimiter(directory);
    return choice;
}

// The per-user folder in place of one this system cannot reach. The settings beside the program,
// where there are any, are copied over, so that nothing the operator set is lost.
TDataFolderChoice userFolderInstead(const TDataFolderFacts& facts, const QString& why)
{
    TDataFolderChoice choice = determined(facts.UserDirectory);
    choice.UseAppDir = true;
    choice.SaveUseAppDir = true;
    if (facts.ProgramAnswer != 0) {
        choice.SeedFrom = QDir(facts.ProgramDirectory).filePath(TPendrelConfigFile::kFileName);
    }
    choice.LogLine = u"The settings are kept in "_s + choice.Directory + u" because "_s + why;
    return choice;
}

} // namespace

TDataFolderChoice ChooseDataFolder(const TDataFolderFacts& facts)
{
    if (facts.UserAnswer == 1) {
        TDataFolderChoice choice = determined(facts.UserDirectory);
        choice.UseAppDir = true;
        return choice;
    }
    if (facts.ProgramAnswer == 1) {
        // The settings beside the program say they live in the user's folder, which holds none:
        // go there, taking those settings along, rather than restarting into the same question.
        return userFolderInstead(facts, u"the settings beside the program ask for the per-user folder."_s);
    }
    if (facts.ProgramDirectoryWritable) {
        return determined(facts.ProgramDirectory);
    }
    if (!facts.CanRestartElevated) {
        return userFolderInstead(facts, u"the program's folder is not writable."_s);
    }
    TDataFolderChoice choice;
    choice.Outcome = facts.ProgramAnswer == 0 ? TDataFolderChoice::Kind::AskUser
                                              : TDataFolderChoice::Kind::RestartElevated;
    return choice;
}

TDataFolderChoice UseApplicationFolder(const TDataFolderFacts& facts)
{
    TDataFolderChoice choice = determined(facts.UserDirectory);
    choice.UseAppDir = true;
    choice.SaveUseAppDir = true;
    return choice;
}

bool PrepareDataFolder(const TDataFolderChoice& choice)
{
    if (choice.Outcome != TDataFolderChoice::Kind::Determined || !QDir().mkpath(choice.Directory)) {
        return false;
    }
    const QString target = QDir(choice.Directory).filePath(TPendrelConfigFile::kFileName);
    if (!choice.SeedFrom.isEmpty() && !QFile::exists(target) && QFile::exists(choice.SeedFrom)) {
        return QFile::copy(choice.SeedFrom, target);
    }
    return true;
}

QString UserDataDirectory()
{
    QString folder;
    try {
        folder = GetSpecialFolderPath(platform::SpecialFolder::LocalAppData);
    } catch (const platform::SpecialFolderError&) {
        // A new account may not have the folder yet; it is made with the settings directory.
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    return QDir(folder).filePath(u"Pendrel"_s) + u'/';
}
