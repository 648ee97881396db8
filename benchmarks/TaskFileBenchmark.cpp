/*
 * Times opening a flight plan from disk and working out its total distance. The plan is prepared
 * once before timing: raw text goes to the file first, then a TTaskFile opened on it is filled and
 * saved. Each timed pass builds a new TTaskFile from the file name, and an empty name means that
 * the preparation failed.
 */
#include "flightplans/TaskFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A flight plan as the planner writes one for a long race: 12 turnpoints, 10 penalty zones, the
// weather and options, and the long airspace line of newer planners.
QString writeRaceFlightPlan(const QTemporaryDir& folder)
{
    const QString fileName = folder.filePath(u"race.fpl"_s);
    QByteArray airspaces = "[Task]\r\nDisabledAirspaces=0";
    // Zero is already in the text, so the line ends up with the 1500 numbers 0 to 1499.
    for (int i = 1; i < 1500; ++i) {
        airspaces += ',' + QByteArray::number(i);
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(airspaces + "\r\n\r\n[WeatherZone0]\r\nName=Base\r\n") < 0) {
        return {};
    }
    // Closing flushes the buffered text, so the TTaskFile opened next on the same name finds all
    // of it.
    file.close();

    TTaskFile task(fileName);
    task.CondorVersion = u"3100"_s;
    task.TaskName = u"Benchmark race"_s;
    task.Landscape = u"AA3"_s;
    for (int i = 0; i < 12; ++i) {
        TTurnpoint& turnpoint = task.Turnpoints.emplace_back();
        turnpoint.Name = u"Turnpoint "_s + QString::number(i);
        turnpoint.PosX = 700000.4375 + i * 3217.25;
        turnpoint.PosY = 300000.03125 - i * 1234.5;
        turnpoint.Radius = 500;
    }
    for (int i = 0; i < 10; ++i) {
        task.PenaltyZones.push_back(TPenaltyZone{1.5 * i, 2, 3, 4, 5, 6, 7, 8, 0, 1500 + i, 2});
    }
    task.WindDirection = 307.349365234375;
    task.Description = u"Twelve turnpoints and ten zones"_s;
    return task.Save() ? fileName : QString();
}

void LoadRaceFlightPlan(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString fileName = writeRaceFlightPlan(folder);
    if (fileName.isEmpty()) {
        state.SkipWithError("could not write the flight plan");
        return;
    }
    for (auto _ : state) {
        TTaskFile task(fileName);
        benchmark::DoNotOptimize(task.TotalDistance());
    }
}
BENCHMARK(LoadRaceFlightPlan)->Unit(benchmark::kMicrosecond);

} // namespace
