#pragma once

#include "serverwindow/ProcessFilenames.h"
#include "serverwindow/ProcessItem.h"

#include "platform/WindowSystem.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What the supervisor knows of the running server programs: at every refresh the processes whose
// executable is one of the search names, each with every top-level window of its threads and every
// descendant control of those windows. The inventory only reads; it sends the windows nothing else.
//
// Every refresh and every Clear frees the whole previous tree: items handed out before are invalid
// afterwards, so holders drop them before asking for a refresh.
class TProcesses
{
public:
    explicit TProcesses(platform::WindowSystem& windows);
    TProcesses(const TProcesses&) = delete;
    TProcesses& operator=(const TProcesses&) = delete;

    // Rebuilds the inventory from the running processes of the search names' file names. Not re-entrant.
    void Refresh();
    // A process an earlier look found, to be looked at again under the same name.
    struct KnownProcess
    {
        platform::ProcessId ProcID = 0;
        std::uint64_t StartTime = 0;
        QString Filename;
    };
    static KnownProcess Known(const TProcessItem& process)
    {
        return {process.ProcID(), process.StartTime(), process.Filename()};
    }
    // Rebuilds the inventory from the given processes alone, each listed under its own name (the name
    // a look by name matched it under), without looking at any other process and whatever the search
    // names. True when every one of them still runs as the process it was, under that name; otherwise
    // the inventory holds those that do, and only a Refresh tells what runs in place of the others.
    bool RefreshKnown(std::span<const KnownProcess> known);
    // Frees the inventory; the search names stay.
    void Clear();

    void AddSearchFilename(const QString& filename);
    void RemoveSearchFilename(const QString& filename);
    void ResetFilenamesInUse();
    const TProcessFilenames& SearchFilenames() const { return fSearchFilenames; }

    int Count() const { return static_cast<int>(fProcesses.size()); }
    // Nothing when the index is outside the list.
    const TProcessItem* GetItem(int index) const;
    std::span<const TProcessItem> Items() const { return fProcesses; }

private:
    // The file names (without folder) of the search names, each once.
    std::vector<std::u16string> SearchedFileNames() const;
    // The lower-cased name a process is searched under; empty when it has none.
    static QString MatchName(const platform::ProcessEntry& process);
    void AddProcess(const platform::ProcessEntry& process, QString filename);
    void AddWindow(TProcessItem& process, platform::WindowHandle window);
    TWindowItem ReadWindow(platform::WindowHandle window);
    TControlItem ReadControl(const platform::WindowDescription& control, const platform::Rect& windowRect);
    static void TraceFailure(const TProcessItem& process, platform::WindowHandle window, const QString& message);

    platform::WindowSystem& fWindows;
    TProcessFilenames fSearchFilenames;
    std::vector<TProcessItem> fProcesses;
};
