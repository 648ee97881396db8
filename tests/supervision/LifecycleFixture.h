#pragma once

#include "RecordingHandler.h"
#include "ScriptedQuestions.h"
#include "SimulatorHarness.h"
#include "VirtualTime.h"
#include "core/ListBoxView.h"
#include "flightplans/TaskList.h"
#include "platform/Sound.h"
#include "serverwindow/CondorTranslation.h"
#include "serverwindow/CondorWindow.h"
#include "serverwindow/Processes.h"
#include "serverwindow/WindowRefresh.h"
#include "settings/CDSConfigFile.h"
#include "settings/PendrelConfigFile.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "simulator/server/ServerFolderInstaller.h"
#include "supervision/ServerLifecycle.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/UserList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>
#include <memory>

// A sound player that only records what it was given.
struct TRecordingSound final : platform::SoundPlayer
{
    std::vector<std::u16string> Played;
    bool playFile(const std::u16string& file) override
    {
        Played.push_back(file);
        return true;
    }
};

// One supervision unit's lifecycle: a server folder set up as the operator's, the unit's parts, and the
// memo and status the lifecycle reports. On the fake desktop with a virtual clock by default; on the
// desktop backend with real simulator processes and the system clock for the end-to-end tests.
// The table-driven tests reach its parts from their rows, so they are open.
class LifecycleFixture : public ::testing::Test
{
public:
    static constexpr int kPort = 56300;
    static constexpr std::uint32_t kTimeoutMs = 10000;

    enum class Backend
    {
        Fake,
        Desktop,
    };

    explicit LifecycleFixture(Backend backend = Backend::Fake);
    ~LifecycleFixture() override;

    platform::WindowSystem& Windows();
    const platform::Clock& Clock() const;
    TClockWaits& Waits();

    // Sets up server folder number index (from 0) with the given simulator options ("Key=value" lines).
    QString InstallServer(int index, const QStringList& simulatorOptions = {});
    // Creates the lifecycle of server 0 (after its folder was set up).
    void CreateUnit();
    // Rebuilds the inventory and hands server 0's window map its process, as the unit's cycle does.
    void RefreshInventory();
    // Runs the operation until it has ended or the time is spent (virtual on the fake, real on the
    // desktop); its result, or nothing.
    std::optional<bool> Run(TAsyncTask<bool> operation, std::uint32_t virtualMs = 120000);
    // A flight plan of server folder 0's samples.
    QString SamplePlan(int number) const;
    QString ServerDirectory(int index) const;
    QByteArray HostIniBytes() const;
    bool MemoHas(const QString& line) const { return fMemo.contains(line); }
    simulator::ServerLogic* RunningServer();
    int Status() const { return fConfig.Configuration.DedicatedServers[0].Status; }
    QString HostIniValue(const QString& key) const;

    QTemporaryDir fFolder;
    Backend fBackend;
    TVirtualTime fTime;
    // Game time runs this many times faster than real (or virtual) time; unset: 60 on the desktop, else 1.
    std::optional<double> fTimeScale;
    platform::SystemClock fSystemClock;
    TClockWaits fSystemWaits{fSystemClock};
    std::unique_ptr<testing_support::SimulatorHarness> fDesktop;
    std::unique_ptr<platform::FakeWindowSystem> fFake;
    TPendrelConfigFile fConfig{fFolder.path(), false};
    TCondorTranslation fTranslation{QString(), QString(), QString()};
    std::unique_ptr<TProcesses> fProcesses;
    TWindowRefresh fRefresh;
    TMemoryListBox fUserBox;
    TMemoryListBox fTaskBox;
    TUserList fUsers{Clock(), &fUserBox};
    TRecordingHandler fHandler;
    TScriptedQuestions fQuestions;
    TRecordingSound fSound;
    QStringList fMemo;
    std::vector<int> fStatusChanges;
    std::vector<int> fFreePorts;
    std::vector<int> fPorts; // of each server folder set up
    std::vector<int> fBadPorts;
    std::vector<std::pair<int, int>> fPortChanges;
    std::map<int, int> fOtherStatus;

    std::unique_ptr<TCondorWindow> fWindow;
    std::unique_ptr<TServerOutputInterpreter> fInterpreter;
    std::unique_ptr<TTaskList> fTasks;
    std::unique_ptr<TCDSConfigFile> fHostIni;
    std::unique_ptr<TServerLifecycle> fLifecycle;
};
