// The scheduler file: every line read into an action or kept as unreadable, the next start time of
// each without an endless walk, and the promise that a file this program saved loads back the same.
#include "FuzzSupport.h"
#include "platform/VirtualClock.h"
#include "scheduler/Scheduler.h"

#include <QString>

namespace {

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

QStringList storedLines(TScheduler& scheduler)
{
    QStringList lines;
    for (scheduler.First(); !scheduler.SchedEof(); scheduler.Next()) {
        lines.append(scheduler.DelimitedText());
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = fuzzing::scratchFolder() / "scheduler";
    const auto file = folder / "Pendrel_Scheduler.dat";
    fuzzing::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    platform::VirtualClock clock(1781265600000); // 2026-06-12
    TScheduler scheduler(pathText(folder) + QLatin1Char('/'), clock, true);
    scheduler.LoadFromFile(pathText(file), true);
    for (scheduler.First(); !scheduler.SchedEof(); scheduler.Next()) {
        (void)scheduler.NextStartTime();
    }
    const QStringList loaded = storedLines(scheduler);
    fuzzing::check(scheduler.SaveToFile(pathText(file)) || loaded.isEmpty(),
                   "the scheduler file was not saved");
    TScheduler reread(pathText(folder) + QLatin1Char('/'), clock, true);
    reread.LoadFromFile(pathText(file), true);
    const QStringList again = storedLines(reread);
    fuzzing::check(
        again == loaded, "a saved scheduler file does not load back the same",
        (loaded.join(QLatin1Char('\n')) + QStringLiteral("\n---\n") + again.join(QLatin1Char('\n')))
            .toStdString());
    return 0;
}
