/*
 * Answers window queries from one of two sources: windows of programs laid out by hand come from
 * their WindowModel, the rest from the fake desktop. modelOf makes that choice for each query from
 * the process that the window handle belongs to. On top of this lie the probes a test can set:
 * hidden paths are blanked in process lists, chosen windows throw when their class is read, and
 * text fetches are counted.
 */
#include "ProbedDesktop.h"

#include "platform/WindowHandles.h"

#include <stdexcept>

namespace testing_support {

using platform::WindowHandle;

ProbedDesktop::ProbedDesktop() = default;

simulator::WindowModel& ProbedDesktop::startProgram(const std::u16string& executablePath)
{
    // The fake runs each process on one thread whose id is the process id.
    const platform::ProcessId process = fFake.addProcess(executablePath);
    // The map owns the model and no entry is ever erased, so the returned reference stays valid as
    // long as the desktop, even after the process has ended.
    return *(fPrograms[process] = std::make_unique<simulator::WindowModel>(process, process));
}

platform::ProcessId ProbedDesktop::startServer(const std::u16string& executablePath)
{
    const platform::ProcessId process = fFake.startServer(executablePath);
    // Asks the fake directly, so a window set to fail or a text counter is not touched by the
    // waiting. A list box with at least one item is the sign that the window has filled in.
    const auto filledIn = [&] {
        for (const WindowHandle window : fFake.threadWindows(process)) {
            for (const WindowHandle control : fFake.childWindows(window)) {
                if (fFake.className(control) == u"TspListBox" && fFake.listBoxCount(control) > 0) {
                    return true;
                }
            }
        }
        return false;
    };
    // Time is virtual: each round moves the clock by 10 ms, at most 1000 rounds or 10 seconds,
    // without really waiting. The process id is returned even if the window never filled in.
    for (int waited = 0; waited < 10000 && !filledIn(); waited += 10) {
        fClock.advance(10);
    }
    return process;
}

int ProbedDesktop::textFetches(WindowHandle window) const
{
    const auto found = fTextFetches.find(window);
    // A window never fetched counts as 0, and asking does not add an entry for it.
    return found != fTextFetches.end() ? found->second : 0;
}

std::vector<platform::ProcessEntry> ProbedDesktop::processSnapshot()
{
    return hidePaths(fFake.processSnapshot());
}

std::vector<platform::ProcessEntry> ProbedDesktop::processesStillRunning(const std::vector<platform::ProcessEntry>& known)
{
    return hidePaths(fFake.processesStillRunning(known));
}

// Works on its own copy of the list, so the fake's data keeps the path. Both ways of listing
// processes pass through here, which keeps a hidden path hidden whether processes are looked up by
// name or checked again.
std::vector<platform::ProcessEntry> ProbedDesktop::hidePaths(std::vector<platform::ProcessEntry> processes) const
{
    for (platform::ProcessEntry& process : processes) {
        if (fHiddenPaths.contains(process.processId)) {
            process.executablePath.clear();
        }
    }
    return processes;
}

simulator::WindowModel* ProbedDesktop::modelOf(WindowHandle window)
{
    const auto found = fPrograms.find(platform::processOfWindow(window));
    // The model outlives its process, so the running check is what makes the windows of an ended
    // program disappear: the query then goes to the fake.
    return found != fPrograms.end() && fFake.isRunning(found->first) ? found->second.get() : nullptr;
}

std::vector<WindowHandle> ProbedDesktop::threadWindows(platform::ThreadId thread)
{
    // Looking up a thread in a map keyed by process works only because startProgram gives both the
    // same id.
    const auto found = fPrograms.find(thread);
    return found != fPrograms.end() ? found->second->topLevelWindows(thread) : fFake.threadWindows(thread);
}

std::vector<WindowHandle> ProbedDesktop::childWindows(WindowHandle window)
{
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr ? model->descendants(window) : fFake.childWindows(window);
}

bool ProbedDesktop::isWindow(WindowHandle window)
{
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr ? model->exists(window) : fFake.isWindow(window);
}

std::size_t ProbedDesktop::windowTextLength(WindowHandle window)
{
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr ? model->text(window).size() : fFake.windowTextLength(window);
}

std::u16string ProbedDesktop::windowText(WindowHandle window, std::size_t bufferSize)
{
    // Counted before the window is looked up, so a fetch from a window that is gone counts too.
    // windowTextLength leaves the counter alone.
    ++fTextFetches[window];
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr ? model->text(window, bufferSize) : fFake.windowText(window, bufferSize);
}

std::u16string ProbedDesktop::className(WindowHandle window)
{
    // Comes before the choice of source, so it works for hand-built and simulated windows alike.
    if (fFailing.contains(window)) {
        throw std::runtime_error("window " + std::to_string(window) + " cannot be read");
    }
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr ? model->className(window) : fFake.className(window);
}

platform::Rect ProbedDesktop::windowRect(WindowHandle window)
{
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr ? model->rect(window) : fFake.windowRect(window);
}

std::int32_t ProbedDesktop::controlId(WindowHandle window)
{
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr ? model->controlId(window) : fFake.controlId(window);
}

} // namespace testing_support
