#pragma once

#include <QString>

// Where the settings, the scheduler file and the trace live: beside the program, or in the user's
// own application-data folder ("Pendrel" below it). The choice is made once at start.
struct TDataFolderFacts
{
    QString ProgramDirectory;
    QString UserDirectory;
    int ProgramAnswer = 0; // TPendrelConfigFile::CheckAppDirUse in the program's directory
    int UserAnswer = 0;    // the same in the per-user directory
    bool ProgramDirectoryWritable = true;
    bool CanRestartElevated = false; // the system can restart the program with administrator rights
};

struct TDataFolderChoice
{
    enum class Kind {
        Determined,       // Directory is the settings directory
        AskUser,          // offer "Restart Pendrel as Administrator" or "Use application folder"
        RestartElevated,  // restart with administrator rights and choose again
    };
    Kind Outcome = Kind::Determined;
    QString Directory;         // with a trailing delimiter
    bool UseAppDir = false;    // the settings' UseAppDir is to be set
    bool SaveUseAppDir = false; // and saved once the settings are loaded
    QString SeedFrom;          // a settings file to copy into Directory when it has none
    QString LogLine;           // what the program log says about the choice, if anything
};

TDataFolderChoice ChooseDataFolder(const TDataFolderFacts& facts);
// The answer "Use application folder" to the question of ChooseDataFolder.
TDataFolderChoice UseApplicationFolder(const TDataFolderFacts& facts);
// Creates the directory with its parents and copies the seed settings file into it when it has none.
bool PrepareDataFolder(const TDataFolderChoice& choice);
// The per-user directory: the local application-data folder followed by "Pendrel".
QString UserDataDirectory();
