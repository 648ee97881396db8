/*
 * Builds a server lifecycle with its collaborators and drives its asynchronous operations on one
 * of two backends. The backend picked at construction decides which window system, clock and waits
 * are handed out, so the same test steps run in virtual or real time. A test installs folder 0,
 * creates the unit and passes the lifecycle's operations to Run. The lifecycle's callbacks write
 * to plain members, or answer from them, which tests fill beforehand or inspect afterwards.
 */
#include "LifecycleFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <fstream>

using namespace Qt::Literals::StringLiterals;

// Exactly one of fDesktop and fFake is set, and the other stays null; the accessors and Run branch
// on that. The fake is given fTime.Clock, so advancing fTime also moves the fake's time.
LifecycleFixture::LifecycleFixture(Backend backend)
    : fBackend(backend),
      fDesktop(backend == Backend::Desktop ? testing_support::createDesktopHarness() : nullptr),
      fFake(backend == Backend::Fake ? std::make_unique<platform::FakeWindowSystem>(fTime.Clock) : nullptr)
{
    fProcesses = std::make_unique<TProcesses>(Windows());
    // The setting is in seconds: 10000 ms become 10.
    fConfig.Configuration.Timeout = static_cast<int>(kTimeoutMs / 1000);
    fConfig.Configuration.DedicatedServers.resize(1);
}

LifecycleFixture::~LifecycleFixture()
{
    // The lifecycle goes first, while the parts it was given still exist. Simulators running below
    // the temporary folder are ended next, before the members are destroyed and fFolder, declared
    // first and so destroyed last, removes the directory.
    fLifecycle.reset();
    if (fDesktop) {
        fDesktop->endProcessesBelow(fFolder.path().toStdString());
    }
}

platform::WindowSystem& LifecycleFixture::Windows()
{
    return fDesktop ? fDesktop->windows() : *fFake;
}

const platform::Clock& LifecycleFixture::Clock() const
{
    if (fBackend == Backend::Desktop) {
        return fSystemClock;
    }
    return fTime.Clock;
}

TClockWaits& LifecycleFixture::Waits()
{
    return fDesktop ? fSystemWaits : fTime.Waits;
}

QString LifecycleFixture::ServerDirectory(int index) const
{
    return fFolder.filePath(u"Server%1"_s.arg(index));
}

QString LifecycleFixture::InstallServer(int index, const QStringList& simulatorOptions)
{
    const QString directory = ServerDirectory(index);
    simulator::ServerFolderOptions options;
    // On the fake the ports are predictable: folder 2 gets 56302. The desktop asks for a free one,
    // because real processes share the machine's ports.
    const int port = fDesktop ? fDesktop->freePort() : kPort + index;
    fPorts.push_back(port);
    options.port = port;
    QStringList extraOptions;
    for (const QString& option : simulatorOptions) {
        // BadPorts goes to the installer as an option, while other entries are appended to
        // simulator.ini. The prefix has 9 characters, so "BadPorts=56300" passes on "56300".
        if (option.startsWith(u"BadPorts="_s)) {
            options.badPorts = option.mid(9).toStdString();
        } else {
            extraOptions << option;
        }
    }
    const std::filesystem::path folder = directory.toStdString();
    if (fDesktop) {
        // A race of minutes takes a fraction of a second.
        options.timeScale = fTimeScale.value_or(60);
        simulator::installServerFolder(folder, fDesktop->simulatorBinary(), options);
    } else {
        options.timeScale = fTimeScale.value_or(1);
        simulator::installServerFolder(folder, {}, options);
        // The fake only needs the file to exist.
        std::ofstream(folder / "CondorDedicated.exe") << "simulated";
    }
    std::ofstream ini(folder / "simulator.ini", std::ios::app);
    for (const QString& option : extraOptions) {
        ini << option.toStdString() << "\r\n";
    }
    auto& servers = fConfig.Configuration.DedicatedServers;
    // The list only grows: installing index 2 while there is one entry makes three, and existing
    // entries keep their settings.
    if (static_cast<int>(servers.size()) <= index) {
        servers.resize(static_cast<std::size_t>(index) + 1);
    }
    TDedicatedServerConfig& server = servers[static_cast<std::size_t>(index)];
    server.Path = directory;
    server.Port = port;
    server.HideWindow = false;
    server.DisplayName = u"Server %1"_s.arg(index);
    fConfig.Configuration.FlightplanDirectories << QDir(directory).filePath(u"FlightPlans"_s);
    return directory;
}

void LifecycleFixture::RefreshInventory()
{
    TCondorWindow* maps[] = {fWindow.get()};
    fRefresh.GetAllWindowHandles(*fProcesses, maps);
}

void LifecycleFixture::CreateUnit()
{
    // The parts come before the lifecycle because it is built from the dereferenced pointers. The
    // callbacks capture this, so values a test puts into fFreePorts or fOtherStatus later still
    // count.
    const QString directory = ServerDirectory(0);
    fWindow = std::make_unique<TCondorWindow>(TCondorWindow::ExecutablePath(directory), fTranslation);
    fInterpreter =
        std::make_unique<TServerOutputInterpreter>(Windows(), fUsers, fHandler, fConfig.Configuration, 0);
    fTasks = std::make_unique<TTaskList>(fTaskBox, fConfig, 0);
    fHostIni = std::make_unique<TCDSConfigFile>(directory);
    fLifecycle = std::make_unique<TServerLifecycle>(
        TServerLifecycle::Parts{Windows(), Clock(), Waits(), fQuestions, *fWindow, fTranslation,
                                *fInterpreter, fUsers, *fTasks, *fHostIni, fConfig.Configuration, &fSound},
        0);
    fLifecycle->OnWriteText = [this](const QString& line) { fMemo << line; };
    fLifecycle->OnStatusChanged = [this](int status) { fStatusChanges.push_back(status); };
    fLifecycle->OnGiveMeAFreePort = [this] {
        // Ports are used up in order: with 56310 and 56311 queued, the calls return 56310, 56311
        // and then -1.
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
        fMemo << u"(port %1 in use by server %2)"_s.arg(port).arg(server);
    };
    fLifecycle->OnGiveMeTheServerStatus = [this](int server) {
        const auto known = fOtherStatus.find(server);
        // A server without an entry in fOtherStatus reports status 0.
        return known == fOtherStatus.end() ? 0 : known->second;
    };
}

std::optional<bool> LifecycleFixture::Run(TAsyncTask<bool> operation, std::uint32_t virtualMs)
{
    // An empty result means the time ran out, which keeps a timeout distinct from an operation
    // that ended with false.
    operation.Start();
    if (fDesktop) {
        QDeadlineTimer deadline(virtualMs);
        while (!operation.Done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    // Virtual time advances in steps of 100 ms, with completion checked before each. A limit that
    // is no multiple of 100 is rounded up: 250 allows three steps, 300 ms.
    for (std::uint32_t spent = 0; !fDesktop && !operation.Done() && spent < virtualMs; spent += 100) {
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
        // The first line that starts with the key and "=" wins, with case respected. For "Port",
        // the line "Port=56300\r" is cut after 5 characters and trimmed to "56300". A missing key
        // and an unreadable file both give an empty string.
        if (line.startsWith(key.toLatin1() + '=')) {
            return QString::fromLatin1(line.mid(key.size() + 1)).trimmed();
        }
    }
    return {};
}

simulator::ServerLogic* LifecycleFixture::RunningServer()
{
    // Only the fake can expose a server's logic object, so callers on the desktop get null, as
    // they do when no server process is running.
    if (!fFake) {
        return nullptr;
    }
    for (const platform::ProcessEntry& process : fFake->processSnapshot()) {
        if (simulator::ServerLogic* server = fFake->server(process.processId)) {
            return server;
        }
    }
    return nullptr;
}
