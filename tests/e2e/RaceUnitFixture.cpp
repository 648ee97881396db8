/*
 * Prepares a server folder, a scenario and the settings, then makes the unit and fills its task
 * list, so that a test only has to start a task and supervise it. SetUpRace comes first, because
 * StartTask works on the unit it makes. RaceResults reads the server's own folder, not the unit's
 * logs.
 */
#include "RaceUnitFixture.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

// Bob and Eve start the task but never turn or finish; they still land, as the unit closes the
// server only after all four are down. The last landing, at 250 game seconds of flight, comes
// about 2 real seconds after its start (250 / 120).
const char* const kFourPilotsRace = R"(load 5 connect Tom 101 T1
load 5 connect Ann 102 A2
load 5 connect Bob 103 B3
load 5 connect Eve 104 E4
load 10 join Tom
load 10 join Ann
load 10 join Bob
load 10 join Eve
flight 10 release Tom
flight 10 release Ann
flight 10 release Bob
flight 10 release Eve
flight 70 starttask Tom
flight 70 starttask Ann
flight 70 starttask Bob
flight 70 starttask Eve
flight 120 turn Tom
flight 130 turn Ann
flight 200 finish Tom
flight 210 finish Ann
flight 220 land Tom
flight 230 land Ann
flight 240 land Bob
flight 250 land Eve
)";

void RaceUnitFixture::SetUpRace(const char* scenario, int plans, const std::function<void(TConfiguration&)>& adjust)
{
    fTimeScale = 120;
    fCycleMs = 250;
    InstallServer(0, {u"Scenario=scenario.txt"_s, u"RaceMinutes=10"_s});
    WriteScenario(0, scenario);
    TConfiguration& config = fConfig.Configuration;
    config.Timeout = 3;
    config.DedicatedServers[0].AutomaticStart = false;
    config.DedicatedServers[0].JoinTimeLimit = 1;
    config.CloseServerAfterAllLanding.CloseServer = true;
    config.CloseServerAfterAllLanding.OnlyWhenNobodyTalks = false;
    config.CloseServerAfterAllLanding.AfterMinutes = 0;
    config.Logfile.UseLogfiles = true;
    config.Logfile.SaveAsCSV = true;
    config.Logfile.Filename = u"Race-<FPL>-<RACENUMBER>.csv"_s;
    config.Logfile.RaceResultFile = u"Result-<FPL>-<RACENUMBER>.csv"_s;
    // Runs after the defaults, so it can override them. Calling an empty std::function would
    // throw.
    if (adjust) {
        adjust(config);
    }
    CreateFrame();
    // Plan numbers start at 1 but task ids at 0: StartTask(0) flies sample plan 1.
    for (int number = 1; number <= plans; ++number) {
        const QFileInfo plan(SamplePlan(number));
        fUnit->Tasklist().AddTask(plan.fileName(), plan.filePath(), -1, false, false);
    }
}

bool RaceUnitFixture::StartTask(int taskId)
{
    TCompetitionVariables none;
    InitCompetitionVariables(none);
    return RunOperation(fUnit->Lifecycle().StartDedicatedServer(none, taskId, QString(), false, false), 20000);
}

QStringList RaceUnitFixture::RaceResults() const
{
    return QDir(QDir(ServerDirectory(0)).filePath(u"RaceResults"_s)).entryList(QDir::Files);
}
