// One supervision cycle of a unit whose server runs a race with a full output box (64 KB) and three new
// lines per cycle, beside the window reads of that cycle alone: what the cycle adds to the reads is the
// unit's own cost. And one cycle with 10 and with 1,000 lines in the output box, with and without new
// lines: the cost of a cycle should not grow with the box.

#include "../tests/supervision/VirtualTime.h"
#include "serverwindow/CondorTranslation.h"
#include "serverwindow/Processes.h"
#include "serverwindow/WindowRefresh.h"
#include "settings/PendrelConfigFile.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "simulator/server/ServerFolderInstaller.h"
#include "simulator/server/ServerLogic.h"
#include "supervision/FrameServer.h"
#include "supervision/UserQuestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kPilots = 20;
constexpr int kLineLength = 64;
constexpr qsizetype kFullBox = 65535;

std::string RaceScenario()
{
    std::string scenario;
    for (int pilot = 1; pilot <= kPilots; ++pilot) {
        const std::string name = "Pilot" + std::to_string(pilot);
        scenario += "load 5 connect " + name + " " + std::to_string(100 + pilot) + "\n";
        scenario += "load 10 join " + name + "\n";
        scenario += "flight 10 release " + name + "\n";
        scenario += "flight 70 starttask " + name + "\n";
    }
    return scenario;
}

// The unit's timers are Qt timers, which need an application object.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "frame_server_benchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// A unit following a race on the fake desktop, as the controller drives it.
class TRaceSetup
{
public:
    // boxLines: the output box keeps that many of its newest lines and is full once the race runs; 0:
    // it keeps all and is filled to 64 KB.
    explicit TRaceSetup(int boxLines = 0)
    {
        EnsureApplication();
        const std::filesystem::path folder = fFolder.filePath(u"Server"_s).toStdString();
        simulator::ServerFolderOptions options;
        options.port = 56400;
        options.timeScale = 60;
        options.scenario = RaceScenario();
        simulator::installServerFolder(folder, {}, options);
        std::ofstream(folder / "CondorDedicated.exe") << "simulated";
        std::ofstream(folder / "simulator.ini", std::ios::app)
            << "RaceMinutes=6000\r\nOutputLines=" << (boxLines > 0 ? boxLines : 100000) << "\r\n";

        fConfig.Configuration.Timeout = 10;
        fConfig.Configuration.DedicatedServers.resize(1);
        TDedicatedServerConfig& server = fConfig.Configuration.DedicatedServers[0];
        server.Path = QString::fromStdString(folder.string());
        server.Port = options.port;
        server.HideWindow = false;
        server.JoinTimeLimit = 1;
        fUnit = std::make_unique<TframeServer>(
            TframeServer::Parts{fWindows, fTime.Clock, fTime.Waits, fQuestions, fTranslation}, 0, fConfig);
        const QFileInfo plan(QString::fromStdString(simulator::sampleFlightPlanPath(folder.string(), 1).string()));
        fUnit->Tasklist().AddTask(plan.fileName(), plan.filePath(), -1, false, false);
        TCompetitionVariables none;
        InitCompetitionVariables(none);
        fUnit->RunOperation(fUnit->Lifecycle().StartDedicatedServer(none, 0, QString(), false, false));
        for (int second = 0; second < 600 && fUnit->GetStatus() != 4; ++second) {
            fTime.RunFor(1000);
            Cycle();
        }
        if (fUnit->GetStatus() != 4) {
            throw std::runtime_error("the race did not start");
        }
        if (boxLines > 0) {
            KeepNewestLines(boxLines);
        } else {
            FillOutputBox();
        }
        Cycle();
        Cycle();
        fReader = std::make_unique<TServerOutputInterpreter>(fWindows, fReaderUsers, *fUnit, fConfig.Configuration, 0);
    }

    void RefreshHandles()
    {
        TCondorWindow* maps[] = {&fUnit->CondorWindow()};
        fRefresh.GetAllWindowHandles(fProcesses, maps);
    }

    void Cycle()
    {
        RefreshHandles();
        fUnit->CheckServer();
    }

    // Pilots talk: three new output lines the next cycle finds.
    void NewLines()
    {
        for (int line = 0; line < 3; ++line) {
            Server().injectOutput(ChatLine(++fLineNumber));
        }
        fTime.RunFor(10);
    }

    void ReadWindow()
    {
        const TCondorWindow& window = fUnit->CondorWindow();
        fReader->ReadServerWindow(window.ServerBox(), window.ServerOutput());
    }

    TframeServer& Unit() { return *fUnit; }

private:
    simulator::ServerLogic& Server()
    {
        for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
            if (simulator::ServerLogic* server = fWindows.server(process.processId)) {
                return *server;
            }
        }
        throw std::runtime_error("no server");
    }

    static std::u16string ChatLine(int number)
    {
        std::u16string line = u"Pilot" + QString::number(number % kPilots + 1).toStdU16String() + u": climbing ";
        line += QString::number(number).toStdU16String();
        line.resize(kLineLength, u'.');
        return line;
    }

    // A full box: the server drops its oldest lines for each new one from now on.
    void KeepNewestLines(int count)
    {
        for (int line = 0; line < count; ++line) {
            Server().injectOutput(ChatLine(++fLineNumber));
        }
        fTime.RunFor(10);
    }

    void FillOutputBox()
    {
        const TCondorWindow& window = fUnit->CondorWindow();
        while (fWindows.windowTextLength(window.ServerOutput()) < static_cast<std::size_t>(kFullBox)) {
            for (int line = 0; line < 100; ++line) {
                Server().injectOutput(ChatLine(++fLineNumber));
            }
            fTime.RunFor(10);
            Cycle();
        }
    }

    QTemporaryDir fFolder;
    TVirtualTime fTime;
    platform::FakeWindowSystem fWindows{fTime.Clock};
    THeadlessQuestions fQuestions;
    TCondorTranslation fTranslation{QString(), QString(), QString()};
    TPendrelConfigFile fConfig{fFolder.path(), false};
    TProcesses fProcesses{fWindows};
    TWindowRefresh fRefresh;
    std::unique_ptr<TframeServer> fUnit;
    // Reads the window as the unit does, for the reads alone.
    TUserList fReaderUsers{fTime.Clock, nullptr};
    std::unique_ptr<TServerOutputInterpreter> fReader;
    int fLineNumber = 0;
};

void BM_CheckServerInARaceWithAFullOutputBox(benchmark::State& state)
{
    TRaceSetup setup;
    for (auto _ : state) {
        state.PauseTiming();
        setup.NewLines();
        setup.RefreshHandles();
        state.ResumeTiming();
        setup.Unit().CheckServer();
    }
}
BENCHMARK(BM_CheckServerInARaceWithAFullOutputBox)->Unit(benchmark::kMicrosecond);

void BM_WindowReadsOfThatCycle(benchmark::State& state)
{
    TRaceSetup setup;
    for (auto _ : state) {
        state.PauseTiming();
        setup.NewLines();
        setup.RefreshHandles();
        state.ResumeTiming();
        setup.ReadWindow();
    }
}
BENCHMARK(BM_WindowReadsOfThatCycle)->Unit(benchmark::kMicrosecond);

// A cycle with three new lines in a full box of range(0) lines.
void BM_CycleWithNewLines(benchmark::State& state)
{
    TRaceSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        setup.NewLines();
        setup.RefreshHandles();
        state.ResumeTiming();
        setup.Unit().CheckServer();
    }
}
BENCHMARK(BM_CycleWithNewLines)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A cycle in which nothing new was written, in a full box of range(0) lines.
void BM_CycleWithoutNewLines(benchmark::State& state)
{
    TRaceSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        setup.RefreshHandles();
        state.ResumeTiming();
        setup.Unit().CheckServer();
    }
}
BENCHMARK(BM_CycleWithoutNewLines)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
