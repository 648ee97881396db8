#include "serverwindow/Processes.h"

#include "serverwindow/ItemAt.h"

#include "core/TraceLog.h"
#include "core/TraceScope.h"

#include <algorithm>
#include <cstdint>
#include <exception>

using namespace Qt::Literals::StringLiterals;
using platform::Rect;
using platform::WindowHandle;

TProcesses::TProcesses(platform::WindowSystem& windows) : fWindows(windows)
{
}

void TProcesses::Refresh()
{
    TTraceScope trace("TProcesses.Refresh");
    fProcesses.clear();
    if (fSearchFilenames.Count() == 0) {
        return;
    }
    for (const platform::ProcessEntry& process : fWindows.processesNamed(SearchedFileNames())) {
        if (process.processId == 0) {
            continue;
        }
        QString filename = MatchName(process);
        if (!filename.isEmpty() && fSearchFilenames.Find(filename)) {
            AddProcess(process, std::move(filename));
        }
    }
}

bool TProcesses::RefreshKnown(std::span<const KnownProcess> known)
{
    TTraceScope trace("TProcesses.RefreshKnown");
    fProcesses.clear();
    std::vector<platform::ProcessEntry> asked;
    asked.reserve(known.size());
    for (const KnownProcess& process : known) {
        platform::ProcessEntry entry;
        entry.processId = process.ProcID;
        entry.startTime = process.StartTime;
        asked.push_back(std::move(entry));
    }
    const std::vector<platform::ProcessEntry> running =
        asked.empty() ? std::vector<platform::ProcessEntry>() : fWindows.processesStillRunning(asked);
    for (const KnownProcess& process : known) {
        const auto still = std::find_if(running.begin(), running.end(), [&process](const platform::ProcessEntry& entry) {
            return entry.processId == process.ProcID;
        });
        // A process whose id and start time stay may still have loaded another program since.
        if (still != running.end() && MatchName(*still) == process.Filename) {
            AddProcess(*still, process.Filename);
        }
    }
    return fProcesses.size() == known.size();
}

void TProcesses::Clear()
{
    fProcesses.clear();
}

void TProcesses::AddSearchFilename(const QString& filename)
{
    fSearchFilenames.Add(filename);
}

void TProcesses::RemoveSearchFilename(const QString& filename)
{
    fSearchFilenames.Remove(filename);
}

void TProcesses::ResetFilenamesInUse()
{
    fSearchFilenames.ResetUse();
}

const TProcessItem* TProcesses::GetItem(int index) const
{
    return itemAt(fProcesses, index);
}

// Only processes of these file names can match a search name: the others need not be read.
std::vector<std::u16string> TProcesses::SearchedFileNames() const
{
    std::vector<std::u16string> names;
    for (int index = 0; index < fSearchFilenames.Count(); ++index) {
        const QString& path = fSearchFilenames.GetItem(index)->Filename();
        const qsizetype folderEnd = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        std::u16string name = path.mid(folderEnd + 1).toStdU16String();
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// A process whose path the system keeps from us falls back to its bare file name, which never equals a
// full path: such a process is in effect only found by a search name without folder.
QString TProcesses::MatchName(const platform::ProcessEntry& process)
{
    const std::u16string& name = process.executablePath.empty() ? process.exeFile : process.executablePath;
    return QString::fromStdU16String(name).toLower();
}

void TProcesses::AddProcess(const platform::ProcessEntry& process, QString filename)
{
    TProcessItem item(std::move(filename), process.processId, process.startTime);
    if (TTraceLog* trace = TTraceLog::Installed(); trace != nullptr && trace->detailActive()) {
        trace->TraceText(u"Process "_s + item.Filename() + u" ProcID="_s + QString::number(item.ProcID()));
    }
    for (const platform::ThreadId thread : process.threadIds) {
        for (const WindowHandle window : fWindows.threadWindows(thread)) {
            AddWindow(item, window);
        }
    }
    fProcesses.push_back(std::move(item));
}

// One window that cannot be read must not cost the supervisor the other windows and servers: the
// failure goes to the trace and the window is left out.
void TProcesses::AddWindow(TProcessItem& process, WindowHandle window)
{
    try {
        process.AddWindows(ReadWindow(window));
    } catch (const std::exception& error) {
        TraceFailure(process, window, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        TraceFailure(process, window, u"unknown exception"_s);
    }
}

TWindowItem TProcesses::ReadWindow(WindowHandle window)
{
    // Handle 0 names no window, so the system is not asked.
    if (window == 0) {
        return TWindowItem(window, QString(), QString(), Rect());
    }
    // Read whole in one go: a window that is gone reads empty, as each of its parts would.
    const platform::WindowTree tree = fWindows.describeWindowTree(window);
    TWindowItem item(window, QString::fromStdU16String(tree.text), QString::fromStdU16String(tree.window.className),
                     tree.window.rect);
    for (const platform::WindowDescription& control : tree.descendants) {
        item.AddControl(ReadControl(control, item.Rect()));
    }
    return item;
}

TControlItem TProcesses::ReadControl(const platform::WindowDescription& control, const Rect& windowRect)
{
    // Edge by edge, in a width no window's values can overflow.
    const auto offset = [](std::int32_t edge, std::int32_t windowEdge) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{edge} - windowEdge, INT32_MIN, INT32_MAX));
    };
    const Rect& rect = control.rect;
    const Rect relative{offset(rect.left, windowRect.left), offset(rect.top, windowRect.top),
                        offset(rect.right, windowRect.right), offset(rect.bottom, windowRect.bottom)};
    return TControlItem(control.handle, control.controlId, fWindows, QString::fromStdU16String(control.className),
                        relative);
}

void TProcesses::TraceFailure(const TProcessItem& process, WindowHandle window, const QString& message)
{
    if (TTraceLog* trace = TTraceLog::Installed()) {
        trace->TraceText(u"Exception while reading window "_s + QString::number(window) + u" of process "_s +
                         QString::number(process.ProcID()) + u" ("_s + process.Filename() + u"): "_s + message);
    }
}
