// One supervision cycle's interpretation of a full output box (65,535 characters) with ten new lines,
// beside one plain copy of that text.

#include "simulator/fake/FakeWindowSystem.h"
#include "platform/VirtualClock.h"
#include "settings/Configuration.h"
#include "supervision/ServerOutputHandler.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/UserList.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype kOutputLength = 65535;
constexpr int kPilots = 20;

// The number is padded to two digits, so Pilot(3) is "Pilot03" and the twenty names are equally
// long.
QString Pilot(int number)
{
    return u"Pilot%1"_s.arg(number, 2, 10, QChar(u'0'));
}

// Events and chat are mixed on purpose of coverage: the line of Pilot07 names a turn point but is
// chat, not a turn.
const QStringList kNewLines = {
    Pilot(1) + u" turned TP3."_s,       Pilot(2) + u": nice thermal here"_s, Pilot(3) + u" crashed."_s,
    Pilot(4) + u" landed."_s,           Pilot(5) + u" released"_s,           Pilot(6) + u" turned TP2."_s,
    Pilot(7) + u": anyone near TP4?"_s, Pilot(8) + u" entered cloud."_s,     Pilot(9) + u" completed task."_s,
    Pilot(10) + u" turned TP5."_s,
};

// A race's output up to the new lines, one line short of filling the box with them.
QString OldOutput()
{
    QStringList lines = {u"Dedicated server started"_s};
    for (int pilot = 1; pilot <= kPilots; ++pilot) {
        lines << Pilot(pilot) + u"(%1) connected."_s.arg(1000 + pilot)
              << Pilot(pilot) + u" entered the game."_s;
    }
    lines << u"Flight started."_s;
    // The 2 stands for the line break that will join the new lines to the old ones.
    const qsizetype newLength = kNewLines.join(u"\r\n"_s).size() + 2;
    qsizetype length = lines.join(u"\r\n"_s).size();
    for (int line = 0; length + 40 < kOutputLength - newLength; ++line) {
        lines << Pilot(line % kPilots + 1) + (line % 3 == 0 ? u": still climbing, %1 m"_s.arg(line)
                                                            : u" turned TP%1."_s.arg(line % 7));
        length += lines.last().size() + 2;
    }
    // A last line of dots takes up the remainder. The line break before it needs 2 characters and
    // "Server: " needs 8, so 32 characters left give 22 dots. Old text, line break and new lines
    // then make exactly kOutputLength.
    const qsizetype padding = kOutputLength - newLength - length - 2 - u"Server: "_s.size();
    lines << u"Server: "_s + QString(padding, u'.');
    return lines.join(u"\r\n"_s);
}

// Members are built from top to bottom, and interpreter is given windows, users, handler and
// configuration, so it has to stay below them. newLines is the old text with the ten lines added.
struct TCycleSetup
{
    platform::VirtualClock clock;
    platform::FakeWindowSystem windows{clock};
    TUserList users{clock, nullptr};
    TIgnoringOutputHandler handler; // the unit's side does its own work elsewhere
    TConfiguration configuration;
    TServerOutputInterpreter interpreter{windows, users, handler, configuration, 0};
    TServerTextLines oldLines{OldOutput()};
    TServerTextLines newLines{OldOutput() + u"\r\n"_s + kNewLines.join(u"\r\n"_s)};

    TCycleSetup()
    {
        configuration.DedicatedServers.resize(1);
        // The unit has followed the race so far.
        interpreter.SetServerText(oldLines);
        interpreter.InterpretServerText(3);
        interpreter.SetFirstRun(false);
    }

    // Makes newLines the current text and oldLines the last one, so that the ten lines count as
    // new, however often it is called.
    void PlaceSnapshot()
    {
        interpreter.SetServerText(newLines);
        interpreter.SetLastServerText(oldLines);
    }
};

void BM_PlainCopyOfTheOutput(benchmark::State& state)
{
    const TCycleSetup setup;
    const QString& text = setup.newLines.Text();
    for (auto _ : state) {
        // Built from pointer and length because copying a QString would only share its data and
        // measure nothing.
        QString copy(text.constData(), text.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["characters"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PlainCopyOfTheOutput);

// The snapshot is placed once, outside the loop, so GetLastCount is timed alone on the same pair
// of texts.
void BM_GetLastCount(benchmark::State& state)
{
    TCycleSetup setup;
    setup.PlaceSnapshot();
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup.interpreter.GetLastCount());
    }
}
BENCHMARK(BM_GetLastCount);

// The snapshot is placed again in each pass so that the interpreter meets the ten lines as new.
// This happens inside the timed loop, so the result includes the cost of the two setters.
void BM_InterpretServerTextWithTenNewLines(benchmark::State& state)
{
    TCycleSetup setup;
    for (auto _ : state) {
        setup.PlaceSnapshot();
        benchmark::DoNotOptimize(setup.interpreter.InterpretServerText(3));
    }
}
BENCHMARK(BM_InterpretServerTextWithTenNewLines);

} // namespace
