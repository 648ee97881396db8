/*
 * Changes a configuration in memory and writes it out when Save is called. Adding and removing a
 * server both end in ServersChanged, which brings the port helper back in line with the server
 * list; port edits stay in that helper until Save moves them into the configuration. Work on
 * server folders doesn't wait for Save: folders are created, the program is copied and files are
 * deleted at once. Steps that need an answer from the operator go on in a callback and report
 * through done, and the callback does nothing once the editor is gone.
 */
#include "SettingsEditor.h"

#include "settings/CDSConfigFile.h"
#include "settings/NewServerConfig.h"
#include "supervision/UserQuestions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

QString CleanFolder(const QString& folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

// Compares the text only, so it also works for a folder that no longer exists; links are not
// followed. "/srv/One/" and "/srv/x/../one" both count as "/srv/one".
bool SameFolder(const QString& a, const QString& b)
{
    return CleanFolder(a).compare(CleanFolder(b), Qt::CaseInsensitive) == 0;
}

bool HasProgram(const QString& folder)
{
    // An empty path needs its own test, because QDir takes it as the current directory and a
    // program lying there would be found.
    return !folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(TSettingsEditor::kProgramName));
}

} // namespace

// Without a port helper from the caller, one is built from the open ports and servers in the
// settings. With one, the conditional still yields a new object, so the port edits made here do
// not reach the caller's.
TSettingsEditor::TSettingsEditor(const TPendrelConfigFile& settings, const TPortHelper* ports,
                                 const QString& condorDirectory, TUserQuestions& questions)
    : fSettings(settings),
      fPorts(ports ? *ports : TPortHelper(settings.Configuration.OpenPorts, settings.Configuration.DedicatedServers)),
      fCondorDirectory(condorDirectory), fQuestions(questions)
{
}

TSettingsEditor::~TSettingsEditor()
{
    *fAlive = false;
}

// Works out which controls can be used from the current configuration and the selected rows. A row
// outside its list, such as -1 for no selection, is allowed: the server fields then keep the
// values TSettingsEnabling starts with.
TSettingsEnabling TSettingsEditor::Enabling(int selectedServer, int selectedPort, int selectedServerlist) const
{
    const TConfiguration& config = Config();
    TSettingsEnabling on;
    on.LogOptions = config.Logfile.UseLogfiles;
    on.CheckServerListName = on.LogOptions && config.Logfile.UseCheckServerListForServer;
    const auto send = static_cast<LogSendOption>(config.Logfile.SendOption);
    // MailAndFtp turns on both groups, Mail or Ftp only its own, and with log files off neither is
    // on.
    on.MailSettings = on.LogOptions && (send == LogSendOption::Mail || send == LogSendOption::MailAndFtp);
    on.FtpSettings = on.LogOptions && (send == LogSendOption::Ftp || send == LogSendOption::MailAndFtp);
    on.PeriodicalText = config.PeriodicalText.UsePeriodicalText;
    on.BadWords = config.BadWords.UseIt;
    on.ForceClosingWarning = config.ForceClosingWarning.SendWarning;
    on.ClosingOptions = config.CloseServerAfterAllLanding.CloseServer;
    on.ClosingWarning = on.ClosingOptions && config.CloseServerAfterAllLanding.SendWarning;
    on.MagicLocalPath = config.MagicFile.Location == static_cast<int>(MagicFileLocation::LocalDirectory);
    on.MagicFtp = config.MagicFile.Location == static_cast<int>(MagicFileLocation::Ftp);
    on.Serverlists = config.AlternateServerlist.UseIt;
    on.SelectedServerlist = on.Serverlists && selectedServerlist >= 0 &&
                            selectedServerlist < static_cast<int>(config.AlternateServerlist.Serverlists.size());
    on.CreateNewServer = CanCreateNewServer();
    on.DeleteServer = validServer(selectedServer);
    on.DeletePort = CanDeletePort(selectedPort);
    if (validServer(selectedServer)) {
        const TDedicatedServerConfig& server = config.DedicatedServers[static_cast<std::size_t>(selectedServer)];
        // Running is tested first, so a running server whose program is missing gets the running
        // note.
        if (ServerIsRunning(selectedServer)) {
            on.ServerSettingsNote = u"Server is running! You can change these values only when server is closed."_s;
        } else if (!ServerHasProgram(selectedServer)) {
            on.ServerSettingsNote = u"Serverpath is wrong! Please configure the right path before."_s;
        }
        // The note doubles as the condition: a server that is stopped and has its program leaves
        // it empty, and only then can its settings be edited.
        on.ServerSettings = on.ServerSettingsNote.isEmpty();
        on.SoundFile = server.UseSound;
        on.ExternalProgram = server.StartExternalProg;
        on.CompetitionServers = server.EnableCompetition;
    }
    return on;
}

bool TSettingsEditor::ServerIsRunning(int server) const
{
    return validServer(server) && Config().DedicatedServers[static_cast<std::size_t>(server)].Status > 0;
}

bool TSettingsEditor::ServerHasProgram(int server) const
{
    return validServer(server) && HasProgram(Config().DedicatedServers[static_cast<std::size_t>(server)].Path);
}

bool TSettingsEditor::CanCreateNewServer() const
{
    return HasProgram(fCondorDirectory);
}

// Gives the first entry whose path means the same folder, or -1. Deleting relies on it to find a
// server again after a question, when its index may have changed.
int TSettingsEditor::FindServer(const QString& path) const
{
    for (int i = 0; i < ServerCount(); ++i) {
        if (SameFolder(Config().DedicatedServers[static_cast<std::size_t>(i)].Path, path)) {
            return i;
        }
    }
    return -1;
}

bool TSettingsEditor::FolderIsUsed(const QString& folder) const
{
    return FindServer(folder) >= 0;
}

// Creating "RaceResults" also creates the folder itself when it is missing. The new server goes to
// the end, so with two servers present the result is 2.
int TSettingsEditor::AddServerAt(const QString& folder)
{
    QDir(folder).mkpath(u"RaceResults"_s);
    Config().DedicatedServers.push_back(NewServerConfig(fSettings, QDir::toNativeSeparators(folder)));
    ServersChanged();
    return ServerCount() - 1;
}

void TSettingsEditor::AddExistingServer(std::function<QString()> chooseProgram, std::function<void(int)> done)
{
    AskForServerProgram(std::move(chooseProgram), std::move(done));
}

// Repeats choosing and asking until a folder not yet in the list is picked or the operator gives
// up. done gets the new index, or -1 when nothing was chosen or the operator declined another try.
void TSettingsEditor::AskForServerProgram(std::function<QString()> chooseProgram, std::function<void(int)> done)
{
    const QString program = chooseProgram();
    if (program.isEmpty()) {
        done(-1);
        return;
    }
    const QString folder = QFileInfo(program).absolutePath();
    if (!FolderIsUsed(folder)) {
        done(AddServerAt(folder));
        return;
    }
    // The callback is mutable so that it can move both functions on into the next round; it is
    // therefore good for one answer only.
    fQuestions.Ask(TUserQuestion::ServerDirectoryAlreadyUsed(),
                   [this, alive = std::weak_ptr<bool>(fAlive), chooseProgram = std::move(chooseProgram),
                    done = std::move(done)](bool again) mutable {
                       // The pointer expires together with the editor's fAlive. The test must come
                       // before any use of this, as the answer may arrive after the editor is
                       // destroyed.
                       if (alive.expired()) {
                           return;
                       }
                       if (again) {
                           AskForServerProgram(std::move(chooseProgram), std::move(done));
                       } else {
                           done(-1);
                       }
                   });
}

// The folder must already exist, otherwise the result is -1. A program already in it is kept; the
// one from the installation is copied only when there is none.
int TSettingsEditor::CreateNewServer(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return -1;
    }
    if (!HasProgram(folder) && HasProgram(fCondorDirectory)) {
        QFile::copy(QDir(fCondorDirectory).filePath(kProgramName), QDir(folder).filePath(kProgramName));
    }
    // Stored as an absolute path, so the entry does not depend on the working directory.
    return AddServerAt(QFileInfo(folder).absoluteFilePath());
}

void TSettingsEditor::DeleteServer(int server, std::function<void(const TServerDeletion&)> done)
{
    if (!validServer(server)) {
        done({});
        return;
    }
    if (ServerIsRunning(server)) {
        // Removed while it runs, nobody would put back the values its race wrote into host.ini.
        done({false, {}, u"This server is running! Close it before you delete it from Pendrel."_s});
        return;
    }
    // From here on the server is known by a copy of its path. Its index could belong to another
    // server by the time a question is answered.
    const QString path = Config().DedicatedServers[static_cast<std::size_t>(server)].Path;
    // When the folder is gone or is the simulator's installation, there are no files to offer for
    // deletion, so only the entry goes and nothing is asked.
    if (!TServerFolderCleaner(path, fCondorDirectory).MayDeleteFiles()) {
        RemoveServer(path);
        done({true, {}, QString()});
        return;
    }
    fQuestions.Ask(TUserQuestion::DeleteServerFiles(),
                   [this, alive = std::weak_ptr<bool>(fAlive), path, done = std::move(done)](bool withFiles) mutable {
                       if (alive.expired()) {
                           return;
                       }
                       if (withFiles) {
                           DeleteServerFiles(path, std::move(done));
                       } else {
                           RemoveServer(path);
                           done({true, {}, QString()});
                       }
                   });
}

// The shared last step, finish, runs directly when there are no race results and otherwise after a
// second question. It keeps its own copy of the path because the reference passed in may not
// outlive this call.
void TSettingsEditor::DeleteServerFiles(const QString& path, std::function<void(const TServerDeletion&)> done)
{
    auto finish = [this, path, done = std::move(done)](bool withRaceResults) {
        TServerDeletion deletion{true, TServerFolderCleaner(path, fCondorDirectory).Delete(withRaceResults), {}};
        // Answering No to the race results leads here too: the kept *.csv or *.fpl files hold
        // "RaceResults" in place, so the server folder is not empty and stays.
        if (deletion.Files.UserFilesLeft) {
            deletion.Message = u"The dedicated server files are deleted. But there are still some user files in "
                               u"this directory therefore the directory is not removed and still in place!"_s;
        }
        // The entry goes after the files and before done, so the receiver already sees the
        // shortened list. The lookup still succeeds with the folder deleted, since it compares
        // text.
        RemoveServer(path);
        done(deletion);
    };
    if (!TServerFolderCleaner(path, fCondorDirectory).HasRaceResults()) {
        finish(false);
        return;
    }
    fQuestions.Ask(TUserQuestion::DeleteRaceResults(),
                   [alive = std::weak_ptr<bool>(fAlive), finish = std::move(finish)](bool withRaceResults) {
                       if (!alive.expired()) {
                           finish(withRaceResults);
                       }
                   });
}

void TSettingsEditor::RemoveServer(const QString& path)
{
    const int server = FindServer(path);
    if (server >= 0) {
        TPendrelConfigFile::DeleteOneServer(Config().DedicatedServers, server, true);
        ServersChanged();
    }
}

// The port helper addresses servers by position, and a removal shifts the later ones: without
// server 0, servers 1 and 2 become 0 and 1. So the assignment is redone as a whole, and the
// running marks are set after it for the new positions.
void TSettingsEditor::ServersChanged()
{
    fPorts.ClearPrograms();
    fPorts.AssignServers(Config().DedicatedServers);
    for (int i = 0; i < ServerCount(); ++i) {
        fPorts.SetServerRunning(i, ServerIsRunning(i));
    }
}

void TSettingsEditor::SetCompetitionServer(int server, const QString& otherPath, bool allowed)
{
    if (!validServer(server)) {
        return;
    }
    TStringArray& servers = Config().DedicatedServers[static_cast<std::size_t>(server)].CompetitionServers;
    // Every spelling of the folder is taken out first, so allowing it twice leaves one entry, and
    // disallowing it works however the path was written.
    servers.removeIf([&otherPath](const QString& path) { return SameFolder(path, otherPath); });
    if (allowed) {
        servers << otherPath;
    }
}

bool TSettingsEditor::IsCompetitionServer(int server, const QString& otherPath) const
{
    if (!validServer(server)) {
        return false;
    }
    const TStringArray& servers = Config().DedicatedServers[static_cast<std::size_t>(server)].CompetitionServers;
    return std::any_of(servers.begin(), servers.end(),
                       [&otherPath](const QString& path) { return SameFolder(path, otherPath); });
}

bool TSettingsEditor::AddPort(int number)
{
    if (number <= 0 || fPorts.IsPortAlreadyInList(number)) {
        return false;
    }
    fPorts.Add(number, -1, -1, QString(), true);
    return true;
}

// A port that some server uses cannot be deleted; its UsedBy must be empty.
bool TSettingsEditor::CanDeletePort(int row) const
{
    return row >= 0 && row < static_cast<int>(fPorts.Ports().size()) &&
           fPorts.Ports()[static_cast<std::size_t>(row)].UsedBy.empty();
}

void TSettingsEditor::DeletePort(int row)
{
    if (CanDeletePort(row)) {
        fPorts.Delete(row, true);
    }
}

TBadWordAdding TSettingsEditor::AddBadWord(const QString& word)
{
    if (word.isEmpty()) {
        return TBadWordAdding::Empty;
    }
    TStringArray& words = Config().BadWords.BadWords;
    // Case is ignored for the comparison, but the word is stored as typed: after "Foo", "foo" is
    // refused.
    if (words.contains(word, Qt::CaseInsensitive)) {
        return TBadWordAdding::AlreadyListed;
    }
    words << word;
    return TBadWordAdding::Added;
}

void TSettingsEditor::DeleteBadWord(int row)
{
    if (row >= 0 && row < Config().BadWords.BadWords.size()) {
        Config().BadWords.BadWords.removeAt(row);
    }
}

int TSettingsEditor::AddServerlist()
{
    TAlternateServerListRecord serverlist;
    serverlist.FileType = static_cast<int>(ServerlistFileType::PhpFile);
    Config().AlternateServerlist.Serverlists.push_back(serverlist);
    return static_cast<int>(Config().AlternateServerlist.Serverlists.size()) - 1;
}

void TSettingsEditor::DeleteServerlist(int row)
{
    if (row >= 0 && row < static_cast<int>(Config().AlternateServerlist.Serverlists.size())) {
        TPendrelConfigFile::DeleteOneServerlist(Config().AlternateServerlist.Serverlists, row, true);
    }
}

void TSettingsEditor::AddFlightplanDirectory(const QString& directory)
{
    if (!directory.isEmpty()) {
        Config().FlightplanDirectories << QDir::toNativeSeparators(directory);
    }
}

void TSettingsEditor::DeleteFlightplanDirectory(int row)
{
    if (row >= 0 && row < Config().FlightplanDirectories.size()) {
        Config().FlightplanDirectories.removeAt(row);
    }
}

// The result tells only whether the settings themselves were saved. If that fails, no server's
// file is written; failures in those files are collected in fHostIniErrors and still give true.
bool TSettingsEditor::Save(QString* error)
{
    TConfiguration& config = Config();
    fHostIniErrors.clear();
    config.Version = 2;
    // Ports added or deleted here exist only in fPorts until now, so the list has to be rebuilt
    // before the settings are saved.
    config.OpenPorts.clear();
    fPorts.SaveOpenPorts(config.OpenPorts);
    if (!fSettings.Save()) {
        if (error) {
            *error = fSettings.errorString();
        }
        return false;
    }
    for (const TDedicatedServerConfig& server : config.DedicatedServers) {
        // A running server's file holds the values of its race until the race puts its own back.
        if (server.Status > 0 || !QFileInfo(server.Path).isDir()) {
            continue;
        }
        TCDSConfigFile host(server.Path);
        host.AssignDedicatedServerConfig(server);
        QString hostError;
        // A failure is noted with its file name and the loop goes on, so one unwritable file does
        // not keep the other servers from getting theirs.
        if (!host.Save(&hostError)) {
            fHostIniErrors << QDir::toNativeSeparators(host.Filename()) + u": "_s + hostError;
        }
    }
    return true;
}
