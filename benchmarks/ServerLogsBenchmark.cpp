// The end of a race of 100 pilots with 20,000 lines of server output, saved as a CSV log with the
// pilots' competition numbers taken from the race result file.

#include "core/ListBoxView.h"
#include "flightplans/TaskList.h"
#include "platform/Clock.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/ServerLogs.h"
#include "supervision/UserList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kPilots = 100;
constexpr int kOutputLines = 20000;

QString Pilot(int number)
{
    // Pads the number with zeros to three digits, so 7 gives Pilot007 and 100 gives Pilot100. The
    // result file and the output lines both take their names from here, so a pilot is spelled the
    // same in both.
    return u"Pilot%1"_s.arg(number, 3, 10, QChar(u'0'));
}

void WriteRaceResult(const QString& serverDirectory)
{
    QDir(serverDirectory).mkpath(u"RaceResults"_s);
    QFile file(QDir(serverDirectory).filePath(u"RaceResults/DSRace1 2026-12-15_20-00-00.csv"_s));
    file.open(QIODevice::WriteOnly);
    file.write("Rank,ID,Name,Country,CN,Status,Distance,Time\r\n");
    for (int pilot = 1; pilot <= kPilots; ++pilot) {
        // The first arg() fills both places marked %1, the rank and the digits of the competition
        // number. Pilot 7 becomes "7,1007,Pilot007,AT,C7,Finished,250.0,02:10:00".
        file.write(u"%1,%2,%3,AT,C%1,Finished,250.0,02:10:00\r\n"_s.arg(pilot)
                       .arg(1000 + pilot)
                       .arg(Pilot(pilot))
                       .toLatin1());
    }
}

// Every kind of line a race gives: pilots' events, collisions, chat and the server's own lines.
QString OutputLine(int index)
{
    const QString pilot = Pilot(index % kPilots + 1);
    switch (index % 8) {
    case 0:
        return pilot + u" turned TP3."_s;
    case 1:
        return pilot + u": nice thermal here"_s;
    case 2:
        // The other pilot is seven places further round the field, so nobody collides with
        // himself. Index 2 gives Pilot003 and Pilot010, and index 98 wraps round to Pilot099 and
        // Pilot006.
        return pilot + u" collided with "_s + Pilot((index + 7) % kPilots + 1) + u"."_s;
    case 3:
        return pilot + u" landed."_s;
    case 4:
        return pilot + u" entered cloud."_s;
    case 5:
        return u"Server: the race is on"_s;
    case 6:
        return pilot + u" completed task."_s;
    default:
        return u"Join time limit changed to 15 minutes."_s;
    }
}

void BM_SaveCsvLogOfLargeRace(benchmark::State& state)
{
    QTemporaryDir folder;
    TPendrelConfigFile config(folder.path(), false);
    const QString serverDirectory = folder.filePath(u"Server0"_s);
    QDir().mkpath(serverDirectory);
    auto& server = config.Configuration.DedicatedServers.emplace_back();
    server.Path = serverDirectory;
    config.Configuration.Logfile.UseLogfiles = true;
    config.Configuration.Logfile.SaveAsCSV = true;
    config.Configuration.Logfile.Filename = u"race-<RACENUMBER>.csv"_s;
    config.Configuration.Logfile.RaceResultFile = u"result-<RACENUMBER>.csv"_s;
    TMemoryListBox taskBox;
    TMemoryListBox userBox;
    TTaskList tasks(taskBox, config, 0);
    platform::SystemClock clock;
    TUserList users(clock, &userBox);
    TServerLogs logs({clock, config.Configuration, tasks, users, 0, folder.path()});
    // This scan runs while the server folder holds no results yet. The result file is written only
    // after it, so it turns up as a new one.
    logs.ScanRaceResultFiles();
    WriteRaceResult(serverDirectory);

    for (auto _ : state) {
        // Filling the memo is kept off the clock, so the time reported is that of SaveLogfile
        // alone.
        state.PauseTiming();
        for (int line = 0; line < kOutputLines; ++line) {
            logs.WriteServerOutput(OutputLine(line));
        }
        state.ResumeTiming();
        logs.SaveLogfile();
    }
    // Counts lines rather than saves, so the rate shown is lines per second.
    state.SetItemsProcessed(state.iterations() * kOutputLines);
    const QStringList written = QDir(logs.LogFolder().Path()).entryList(QDir::Files);
    // The memo must be empty after the last save, and however many iterations ran, just these two
    // files may exist. The list comparison depends on order, which holds because entryList sorts
    // by name unless told otherwise.
    if (!logs.ServerOutputMemo().IsEmpty() || written != QStringList{u"race-1.csv"_s, u"result-1.csv"_s}) {
        state.SkipWithError("the log and the race result copy were not written");
    }
}
BENCHMARK(BM_SaveCsvLogOfLargeRace)->Unit(benchmark::kMillisecond);

} // namespace
