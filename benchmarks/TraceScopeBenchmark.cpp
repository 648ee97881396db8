// What a traced method costs while tracing is off, beside the same method untraced.
#include "core/TraceScope.h"

#include <benchmark/benchmark.h>

namespace {

// Without noinline the call could be folded into the loop, and the two benchmarks would no longer
// compare the cost of a call.
[[gnu::noinline]] int untraced(int value)
{
    benchmark::DoNotOptimize(value);
    return value + 1;
}

[[gnu::noinline]] int traced(int value)
{
    // The argument text sits in a lambda, so it is built only if the trace scope calls it.
    TTraceScope trace("TBenchmark.Traced", [&] { return QStringLiteral("value=") + TraceValue(value); });
    benchmark::DoNotOptimize(value);
    trace.setResult(value + 1);
    return value + 1;
}

void BM_Untraced(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state) {
        value = untraced(value);
    }
    benchmark::DoNotOptimize(value);
}

void BM_TracedWithTracingOff(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state) {
        value = traced(value);
    }
    benchmark::DoNotOptimize(value);
}

} // namespace

BENCHMARK(BM_Untraced);
BENCHMARK(BM_TracedWithTracingOff);
