#pragma once

#include "LifecycleFixture.h"
#include "supervision/FrameServer.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Four pilots through a whole task; game seconds from the load and from "Flight started.".
inline const char* const kFourPilots = R"(load 5 connect Tom 101 T1
load 5 connect Ann 102 A2
load 5 connect Bob 103 B3
load 5 connect Eve 104 E4
load 10 join Tom
load 10 join Ann
load 10 join Bob
load 10 join Eve
flight 20 release Tom
flight 20 release Ann
flight 20 release Bob
flight 20 release Eve
flight 70 starttask Tom
flight 70 starttask Ann
flight 70 starttask Bob
flight 70 starttask Eve
flight 300 turn Tom
flight 320 turn Ann
flight 600 finish Tom
flight 620 finish Ann
flight 640 land Tom
flight 650 land Ann
flight 660 land Bob
flight 670 land Eve
)";

// A whole supervision unit on a server folder set up as the operator's: the controller's part is played
// by the fixture (refreshing the window map before every cycle, answering the unit's callbacks). On the
// fake desktop with a virtual clock by default, on real simulator processes with the desktop backend.
class UnitFixture : public LifecycleFixture
{
public:
    explicit UnitFixture(Backend backend = Backend::Fake);
    ~UnitFixture() override;

    // The scenario of server folder index's pilots (see the simulator's README).
    void WriteScenario(int index, const std::string& scenario);
    void CreateFrame(TServerUnitView* view = nullptr);
    // What the controller's timer does for the unit: refresh the window map, then one cycle.
    void Cycle();
    // Cycles every second until done says so or the time is spent (virtual on the fake, real on the
    // desktop); whether done said so.
    bool SuperviseUntil(const std::function<bool()>& done, std::uint32_t milliseconds);
    void Supervise(std::uint32_t milliseconds);
    bool RunOperation(TAsyncTask<bool> operation, std::uint32_t milliseconds = 60000);

    int UnitStatus() const { return fUnit->GetStatus(); }
    // Lines of the status memo with that text after their time stamp.
    int MemoCount(const QString& line) const;
    bool UnitMemoHas(const QString& line) const { return MemoCount(line) > 0; }
    int EventCount(int event) const;
    QString UnitMemo() const { return fUnit->StatusMemo().join(u'\n'); }

    std::unique_ptr<TframeServer> fUnit;
    // What the unit's server lists use; none: the unit publishes nothing.
    const TServerlistServices* fServerlistServices = nullptr;
    // Where the unit reports what an operator away from the window hears of; none: nowhere.
    TNotificationSink* fNotifications = nullptr;
    std::vector<std::pair<int, QString>> fEvents;
    std::vector<int> fUnitStatusChanges;
    int fConfigRefreshes = 0;
    // How often the controller's timer runs the cycle.
    std::uint32_t fCycleMs = 1000;

private:
    void Step(std::uint32_t milliseconds);
};
