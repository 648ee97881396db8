// The next start time of 1,000 scheduled actions whose series have been running for ten years, as
// the program's timer asks for it on every tick.
#include "platform/VirtualClock.h"
#include "scheduler/NextStartTime.h"
#include "scheduler/Scheduler.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

const QString kRules[] = {
    QStringLiteral("D1 #0"),
    QStringLiteral("D3 19000101T000000Z"),
    QStringLiteral("W1 MO WE FR 19000101T000000Z"),
    QStringLiteral("MD1 31 19000101T000000Z"),
    QStringLiteral("MP1 5+ FR 19000101T000000Z"),
    QStringLiteral("MP2 2+ MO TU WE TH FR 19000101T000000Z"),
    QStringLiteral("YM1 6 19000101T000000Z"),
    QStringLiteral("MP12 2+ SU 19000101T000000Z"),
};

void BM_NextStartOfThousandTenYearOldSeries(benchmark::State& state)
{
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::LocalTime);
    platform::VirtualClock clock(now.toMSecsSinceEpoch());
    TScheduler scheduler(QStringLiteral("/nonexistent/"), clock, false);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        scheduler.CreateItem();
        TSchedItem& item = *scheduler.Current();
        // Days up to the 28th, which every month has.
        const QDate start(now.date().year() - 10, 1 + i % 12, 1 + i % 28);
        item.Serie.StartTime = TDateTime::fromDateAndTime(start, QTime(i % 24, (i * 7) % 60));
        QString rule = kRules[static_cast<std::size_t>(i) % std::size(kRules)];
        item.Serie.SetRuleString(rule);
        if (i % std::size(kRules) == 0) {
            item.Serie.EndAfterXCount = 100000; // a count far from reached
        }
        item.RunCount = 3650;
        item.LastRun = TDateTime::fromQDateTime(now.addDays(-1));
    }
    for (auto _ : state) {
        int coming = 0;
        for (scheduler.First(); !scheduler.SchedEof(); scheduler.Next()) {
            coming += scheduler.NextStartTime().isNever() ? 0 : 1;
        }
        if (coming != count) {
            state.SkipWithError("a series without a next start time");
        }
        benchmark::DoNotOptimize(coming);
    }
}

} // namespace

BENCHMARK(BM_NextStartOfThousandTenYearOldSeries)->Arg(1000)->Unit(benchmark::kMillisecond);
