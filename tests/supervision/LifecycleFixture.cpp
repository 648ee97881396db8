#include "LifecycleFixture.h"

#include <QDir>
#include <QFile>

#include <fstream>

using namespace Qt::Literals::StringLiterals;

LifecycleFixture::LifecycleFixture()
{
    fConfig.Configuration.Timeout = static_cast<int>(kTimeoutMs / 1000);
    fConfig.Configuration.DedicatedServers.resize(1);
}

LifecycleFixture::~LifecycleFixture()
{
    fLifecycle.reset();
}

QString LifecycleFixture::ServerDirectory(int index) const
{
    return fFolder.filePath(u"Server%1"_s.arg(index));
}

QString LifecycleFixture::InstallServer(int index, const QStringList& simulatorOptions)
{
    const QString directory = ServerDirectory(index);
    simulator::ServerFolderOptions options;
    options.port = kPort + index;
    QStringList extraOptions;
    for (const QString& option : simulatorOptions) {
        if (option.startsWith(u"BadPorts="_s)) {
            options.badPorts = option.mid(9).toStdString();
        } else {
            extraOptions << option;
        }
    }
    const std::filesystem::path folder = directory.toStdString();
    simulator::installServerFolder(folder, {}, options);
    std::ofstream(folder / "CondorDedicated.exe") << "simulated";
    std::ofstream ini(folder / "simulator.ini", std::ios::app);
    for (const QString& option : extraOptions) {
        ini << option.toStdString() << "\r\n";
    }
    auto& servers = fConfig.Configuration.DedicatedServers;
    if (static_cast<int>(servers.size()) <= index) {
        servers.resize(static_cast<std::size_t>(index) + 1);
    }
    TDedicatedServerConfig& server = servers[static_cast<std::size_t>(index)];
    server.Path = directory;
    server.Port = kPort + index;
    server.HideWindow = false;
    server.DisplayName = u"Server %1"_s.arg(index);
    return directory;
}

void LifecycleFixture::CreateUnit()
{
    const QString directory = ServerDirectory(0);
    fWindow = std::make_unique<TCondorWindow>(TCondorWindow::ExecutablePath(directory), fTranslation);
    fInterpreter =
        std::make_unique<TServerOutputInterpreter>(fWindows, fUsers, fHandler, fConfig.Configuration, 0);
    fTasks = std::make_unique<TTaskList>(fTaskBox, fConfig, 0);
    fHostIni = std::make_unique<TCDSConfigFile>(directory);
    fLifecycle = std::make_unique<TServerLifecycle>(
        TServerLifecycle::Parts{fWindows, fTime.Clock, fTime.Waits, fQuestions, *fWindow, fTranslation,
                                *fInterpreter, fUsers, *fTasks, *fHostIni, fConfig.Configuration},
        0);
    fLifecycle->OnRefreshProcessList = [this] {
        TCondorWindow* maps[] = {fWindow.get()};
        fRefresh.GetAllWindowHandles(fProcesses, maps);
    };
    fLifecycle->OnWriteText = [this](const QString& line) { fMemo << line; };
    fLifecycle->OnStatusChanged = [this](int status) { fStatusChanges.push_back(status); };
    fLifecycle->OnGiveMeAFreePort = [this] {
        if (fFreePorts.empty()) {
            return -1;
        }
        const int port = fFreePorts.front();
        fFreePorts.erase(fFreePorts.begin());
        return port;
    };
    fLifecycle->OnMarkPortAsBad = [this](int port) { fBadPorts.push_back(port); };
    fLifecycle->OnServerUseAnotherPort = [this](int server, int port) {
        fPortChanges.emplace_back(server, port);
    };
    fLifecycle->OnGiveMeTheServerStatus = [this](int server) {
        const auto known = fOtherStatus.find(server);
        return known == fOtherStatus.end() ? 0 : known->second;
    };
}

std::optional<bool> LifecycleFixture::Run(TAsyncTask<bool> operation, std::uint32_t virtualMs)
{
    operation.Start();
    for (std::uint32_t spent = 0; !operation.Done() && spent < virtualMs; spent += 100) {
        fTime.RunFor(100);
    }
    if (!operation.Done()) {
        return std::nullopt;
    }
    return operation.Result();
}

QString LifecycleFixture::SamplePlan(int number) const
{
    return QString::fromStdString(
        simulator::sampleFlightPlanPath(ServerDirectory(0).toStdString(), number).string());
}

QByteArray LifecycleFixture::HostIniBytes() const
{
    QFile file(QDir(ServerDirectory(0)).filePath(u"host.ini"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString LifecycleFixture::HostIniValue(const QString& key) const
{
    for (const QByteArray& line : HostIniBytes().split('\n')) {
        if (line.startsWith(key.toLatin1() + '=')) {
            return QString::fromLatin1(line.mid(key.size() + 1)).trimmed();
        }
    }
    return {};
}

simulator::ServerLogic* LifecycleFixture::RunningServer()
{
    for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
        if (simulator::ServerLogic* server = fWindows.server(process.processId)) {
            return server;
        }
    }
    return nullptr;
}
