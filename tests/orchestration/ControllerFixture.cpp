/*
 * Builds the surroundings a controller needs in a temporary folder and drives it on virtual time.
 * A test installs Condor and its server folders, writes the settings that name them, then starts
 * the controller, which is given the same program folder that WriteSettings fills. After that
 * RunFor moves the clock, and the callback set in the constructor polls the timers on the way.
 */
#include "ControllerFixture.h"

#include "settings/PendrelConfigFile.h"
#include "simulator/server/ServerFolderInstaller.h"
#include "supervision/FrameServer.h"

#include <QDir>
#include <QFile>

#include <fstream>

using namespace Qt::Literals::StringLiterals;

ControllerFixture::ControllerFixture()
{
    // fController is empty until StartController, so time may pass before that. With fTicking off
    // the units still get their timers, but the controller's own PollTimers is left out.
    fTime.AlsoPoll([this] {
        if (fController && fTicking) {
            fController->PollTimers();
        } else if (fController) {
            for (TFrameList& entry : fController->FrameList()) {
                entry.ServerFrame->PollTimers();
            }
        }
    });
}

ControllerFixture::~ControllerFixture()
{
    // reset() empties the pointer before it deletes the controller, so the poll callback finds
    // nothing to call should the clock move during the deletion.
    fController.reset();
}

QString ControllerFixture::InstallServer(const QString& name, int port, const std::string& scenario)
{
    const QString directory = fFolder.filePath(name);
    simulator::ServerFolderOptions options;
    options.port = port;
    options.serverName = name.toStdString();
    options.scenario = scenario;
    const std::filesystem::path folder = directory.toStdString();
    simulator::installServerFolder(folder, {}, options);
    // The fake desktop only needs the program file to exist.
    std::ofstream(folder / "CondorDedicated.exe") << "simulated";
    return directory;
}

void ControllerFixture::InstallCondor()
{
    // The folder's name has to match InstallationDirectory(), which the registry text below gives
    // as InstallDir.
    InstallServer(u"Condor"_s, 56300);
    QDir().mkpath(QDir(InstallationDirectory()).filePath(u"FlightPlans"_s));
    std::ofstream(fRegistry.fileName().toStdString())
        << "[HKEY_CURRENT_USER\\SOFTWARE\\Condor]\nInstallDir=" << InstallationDirectory().toStdString()
        << "\nLanguage=English\n";
}

void ControllerFixture::WriteSettings(const QStringList& serverFolders)
{
    QDir().mkpath(ProgramDirectory());
    TPendrelConfigFile settings(ProgramDirectory(), false);
    settings.Configuration = settings.DefaultConfig();
    for (const QString& folder : serverFolders) {
        TDedicatedServerConfig server = settings.DefaultServerConfig();
        server.Path = folder;
        server.DisplayName = QDir(folder).dirName();
        server.HideWindow = false;
        server.AutomaticStart = false;
        settings.Configuration.DedicatedServers.push_back(server);
        settings.Configuration.FlightplanDirectories << QDir(folder).filePath(u"FlightPlans"_s);
    }
    // A failed assertion leaves only this function; the calling test goes on unless it checks for
    // the failure.
    ASSERT_TRUE(settings.Save()) << settings.errorString().toStdString();
}

std::unique_ptr<TMainController> ControllerFixture::MakeController()
{
    return std::make_unique<TMainController>(TMainController::Parts{
        fWindows, fTime.Clock, fTime.Waits, fQuestions, fRegistry, nullptr, fShownOn, &fPower});
}

bool ControllerFixture::StartController(const QStringList& arguments)
{
    fController = MakeController();
    TMainController::StartOptions options;
    options.ProgramDirectory = ProgramDirectory();
    options.UserDirectory = fFolder.filePath(u"user"_s);
    options.Arguments = arguments;
    return fController->Start(options);
}

void ControllerFixture::RunFor(std::uint32_t milliseconds)
{
    fTime.RunFor(milliseconds, 100);
}

bool ControllerFixture::LogHas(const QString& text) const
{
    // The text must be the whole message after the ":> " mark: in a line ending in ":> A started",
    // "started" alone is not found.
    return std::any_of(fView.Log.begin(), fView.Log.end(),
                       [&text](const QString& line) { return line.endsWith(u":> "_s + text); });
}

TframeServer& ControllerFixture::Unit(int frameIndex)
{
    return *fController->FrameList().at(static_cast<std::size_t>(frameIndex)).ServerFrame;
}
