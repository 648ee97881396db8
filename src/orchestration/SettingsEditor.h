#pragma once

#include "orchestration/ServerFolderCleaner.h"
#include "serverwindow/PortHelper.h"
#include "settings/PendrelConfigFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TUserQuestions;

// Which controls of the settings dialog can be used, as plain values.
struct TSettingsEnabling
{
    bool LogOptions = false;
    bool CheckServerListName = false;
    bool MailSettings = false;
    bool FtpSettings = false;
    bool PeriodicalText = false;
    bool BadWords = false;
    bool ForceClosingWarning = false;
    bool ClosingOptions = false;
    bool ClosingWarning = false;
    bool MagicLocalPath = false;
    bool MagicFtp = false;
    bool Serverlists = false;
    bool SelectedServerlist = false;
    bool CreateNewServer = false;
    bool DeleteServer = false;
    bool DeletePort = false;
    // The selected server.
    bool ServerSettings = false;
    QString ServerSettingsNote; // why its server settings cannot be changed
    bool SoundFile = false;
    bool ExternalProgram = false;
    bool CompetitionServers = false;
};

// The outcome of removing a server.
struct TServerDeletion
{
    bool Removed = false; // gone from the settings
    TServerFilesRemoval Files;
    QString Message; // for the operator; empty when there is nothing to say
};

enum class TBadWordAdding
{
    Added,
    Empty,
    AlreadyListed,
};

// The rules of the settings dialog. It works on a copy of the settings and of the port pool: nothing
// reaches the program or the disk before Save, so leaving the dialog without saving changes nothing.
class TSettingsEditor
{
public:
    static inline const QString kProgramName = QStringLiteral("CondorDedicated.exe");

    // ports: the program's pool, or none yet (it is then made from the settings).
    TSettingsEditor(const TPendrelConfigFile& settings, const TPortHelper* ports, const QString& condorDirectory,
                    TUserQuestions& questions);
    ~TSettingsEditor();
    TSettingsEditor(const TSettingsEditor&) = delete;
    TSettingsEditor& operator=(const TSettingsEditor&) = delete;

    TConfiguration& Config() { return fSettings.Configuration; }
    const TConfiguration& Config() const { return fSettings.Configuration; }
    const TPendrelConfigFile& Settings() const { return fSettings; }
    const TPortHelper& Ports() const { return fPorts; }
    const QString& CondorDirectory() const { return fCondorDirectory; }

    TSettingsEnabling Enabling(int selectedServer, int selectedPort, int selectedServerlist) const;

    // --- servers ---
    int ServerCount() const { return static_cast<int>(Config().DedicatedServers.size()); }
    bool ServerIsRunning(int server) const;
    bool ServerHasProgram(int server) const;
    bool CanCreateNewServer() const;
    // Asks chooseProgram for a server program until it names one no other server uses, or nothing;
    // done gets the new server's index, or -1.
    void AddExistingServer(std::function<QString()> chooseProgram, std::function<void(int)> done);
    // A server in an existing folder; the server program is copied there from the installation when it
    // is missing. The new index, or -1 when the folder does not exist.
    int CreateNewServer(const QString& folder);
    // Asks what to remove and hands the outcome to done (at once or once the operator answered).
    void DeleteServer(int server, std::function<void(const TServerDeletion&)> done);
    // A server's port or name changed: the pool shows who uses which port.
    void ServersChanged();
    // Allows or forbids otherPath to start server in competition mode.
    void SetCompetitionServer(int server, const QString& otherPath, bool allowed);
    bool IsCompetitionServer(int server, const QString& otherPath) const;

    // --- the port pool ---
    // False for numbers of 0 or less and ports already in the pool.
    bool AddPort(int number);
    bool CanDeletePort(int row) const;
    void DeletePort(int row);

    // --- lists ---
    TBadWordAdding AddBadWord(const QString& word);
    void DeleteBadWord(int row);
    int AddServerlist();
    void DeleteServerlist(int row);
    void AddFlightplanDirectory(const QString& directory);
    void DeleteFlightplanDirectory(int row);

    // Writes the settings file, then each server's host.ini. False with error when the settings file
    // could not be written; nothing else is written then.
    bool Save(QString* error);
    // The host.ini files the last Save could not write, one line each with the reason.
    const QStringList& HostIniErrors() const { return fHostIniErrors; }

private:
    bool validServer(int server) const { return server >= 0 && server < ServerCount(); }
    int AddServerAt(const QString& folder);
    int FindServer(const QString& path) const;
    bool FolderIsUsed(const QString& folder) const;
    void RemoveServer(const QString& path);
    void AskForServerProgram(std::function<QString()> chooseProgram, std::function<void(int)> done);
    void DeleteServerFiles(const QString& path, std::function<void(const TServerDeletion&)> done);

    TPendrelConfigFile fSettings;
    TPortHelper fPorts;
    QString fCondorDirectory;
    TUserQuestions& fQuestions;
    QStringList fHostIniErrors;
    // Answers that come after the editor is gone find nothing to change.
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
