/*
 * Drives one server unit through supervision cycles and records what it reports. CreateFrame() has
 * to come first, since the cycles, operations and memo counts use the unit without checking for
 * it. A cycle refreshes the window handles and then lets the unit check its server; between cycles
 * time passes for real on the desktop backend and virtually otherwise.
 */
#include "UnitFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <fstream>

UnitFixture::UnitFixture(Backend backend) : LifecycleFixture(backend)
{
    fTime.AlsoPoll([this] {
        // Polling is registered before the unit is created, so there may be nothing to poll yet.
        if (fUnit) {
            fUnit->PollTimers();
        }
    });
}

UnitFixture::~UnitFixture()
{
    // Destroyed ahead of the fixture's members, which the unit was given to work with.
    fUnit.reset();
}

void UnitFixture::WriteScenario(int index, const std::string& scenario)
{
    std::ofstream(QDir(ServerDirectory(index)).filePath(QStringLiteral("scenario.txt")).toStdString()) << scenario;
}

void UnitFixture::CreateFrame(TServerUnitView* view)
{
    fUnit = std::make_unique<TframeServer>(
        TframeServer::Parts{Windows(), Clock(), Waits(), fQuestions, fTranslation, &fSound, view,
                            fServerlistServices, nullptr, fNotifications},
        0,
        fConfig);
    fUnit->OnAddEvent = [this](int event, const QString& text) { fEvents.emplace_back(event, text); };
    fUnit->OnNewServerStatus = [this](int status, int) { fUnitStatusChanges.push_back(status); };
    fUnit->OnGiveMeTheConfig = [this](TConfiguration& config) {
        ++fConfigRefreshes;
        config = fConfig.Configuration;
    };
    fUnit->OnGiveMeTheServerStatus = [this](int server) {
        // A server without an entry counts as status 0.
        const auto known = fOtherStatus.find(server);
        return known == fOtherStatus.end() ? 0 : known->second;
    };
}

void UnitFixture::Cycle()
{
    TCondorWindow* maps[] = {&fUnit->CondorWindow()};
    fRefresh.GetAllWindowHandles(*fProcesses, maps);
    fUnit->CheckServer();
}

void UnitFixture::Step(std::uint32_t milliseconds)
{
    if (fDesktop) {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return;
    }
    fTime.RunFor(milliseconds);
}

// The extra cycle after the loop catches what happened during the last step. With a limit of 0 it
// is the only one.
bool UnitFixture::SuperviseUntil(const std::function<bool()>& done, std::uint32_t milliseconds)
{
    for (std::uint32_t spent = 0; spent < milliseconds; spent += fCycleMs) {
        Cycle();
        if (done()) {
            return true;
        }
        Step(fCycleMs);
    }
    Cycle();
    return done();
}

void UnitFixture::Supervise(std::uint32_t milliseconds)
{
    SuperviseUntil([] { return false; }, milliseconds);
}

// False means refused or still running at the limit. The operation's own result is not passed on.
bool UnitFixture::RunOperation(TAsyncTask<bool> operation, std::uint32_t milliseconds)
{
    if (!fUnit->RunOperation(std::move(operation))) {
        return false;
    }
    for (std::uint32_t spent = 0; fUnit->OperationRunning() && spent < milliseconds; spent += 100) {
        Step(100);
    }
    return !fUnit->OperationRunning();
}

int UnitFixture::EventCount(int event) const
{
    return static_cast<int>(
        std::count_if(fEvents.begin(), fEvents.end(), [event](const auto& sent) { return sent.first == event; }));
}

int UnitFixture::MemoCount(const QString& line) const
{
    // The marker before the line makes the whole entry count, not just a matching end.
    const QString ending = QStringLiteral(":> ") + line;
    const QStringList& memo = fUnit->StatusMemo();
    return static_cast<int>(
        std::count_if(memo.begin(), memo.end(), [&ending](const QString& text) { return text.endsWith(ending); }));
}
