// Loading a flight-plan list of 10,000 lines into a server's task list.
#include "core/ListBoxView.h"
#include "flightplans/TaskList.h"
#include "settings/PendrelConfigFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_LoadLongFlightplanList(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString plan = folder.filePath(QStringLiteral("task.fpl"));
    QFile planFile(plan);
    planFile.open(QIODevice::WriteOnly);
    planFile.write("[Task]\r\nCount=0\r\n");
    // Both files are closed before they are used, since buffered text might otherwise not have
    // reached the disk.
    planFile.close();
    QFile list(folder.filePath(QStringLiteral("long.sfl")));
    list.open(QIODevice::WriteOnly);
    // The line count comes from Arg(10000) at the registration, and each line names the same small
    // plan.
    list.write((plan.toUtf8() + "\r\n").repeated(static_cast<qsizetype>(state.range(0))));
    list.close();

    const TPendrelConfigFile config(folder.path(), false);
    for (auto _ : state) {
        // A new list box and task list for each pass keep the lines of earlier passes from piling
        // up.
        TMemoryListBox listBox;
        TTaskList tasks(listBox, config, -1);
        tasks.LoadFlightplanList(list.fileName(), false);
        benchmark::DoNotOptimize(tasks.TaskCount());
    }
}

} // namespace

BENCHMARK(BM_LoadLongFlightplanList)->Arg(10000)->Unit(benchmark::kMillisecond);
