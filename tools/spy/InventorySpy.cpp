/*
 * Runs the supervisor's own process inventory for the given search names and prints what it found,
 * so the output shows what the supervisor would work with. print() registers the names, refreshes
 * the inventory once, writes the processes with their windows and controls, and then goes through
 * the names again for those that matched nothing. For these it takes a fresh process snapshot from
 * the same window system.
 */
#include "spy/InventorySpy.h"

#include "spy/WindowSpy.h"

#include "platform/Text.h"

#include <algorithm>

namespace tools {

namespace {

std::string spyText(const QString& text)
{
    // The qualified name is needed: inside this function the plain name finds this overload first,
    // and it hides the one for UTF-16 strings.
    return tools::spyText(text.toStdU16String());
}

// The file name of a Windows or POSIX path, lower-cased.
QString fileNameOf(const QString& path)
{
    // lastIndexOf gives -1 for a separator that does not occur, so a bare name is kept whole from
    // index 0. In "C:\srv\A.exe" the last backslash is at 6, and the slice from 7 gives "a.exe".
    return path.sliced(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1).toLower();
}

} // namespace

InventorySpy::InventorySpy(platform::WindowSystem& windows) : fWindows(windows), fProcesses(windows)
{
}

int InventorySpy::print(const std::vector<QString>& searchNames, std::ostream& out)
{
    for (const QString& name : searchNames) {
        fProcesses.AddSearchFilename(name);
        out << "search " << spyText(name.toLower()) << '\n';
    }
    // All names must be registered before this, as the one refresh serves them all.
    fProcesses.Refresh();
    for (const TProcessItem& process : fProcesses.Items()) {
        printProcess(process, out);
    }
    int missing = 0;
    for (const QString& name : searchNames) {
        if (!found(name)) {
            ++missing;
            out << "no process matches " << spyText(name.toLower()) << '\n';
            printNearMisses(name, out);
        }
    }
    return missing;
}

void InventorySpy::printProcess(const TProcessItem& process, std::ostream& out) const
{
    out << "process " << process.ProcID() << ' ' << spyText(process.Filename()) << '\n';
    for (const TWindowItem& window : process.Windows()) {
        out << "  window " << window.Handle() << " class " << spyText(window.ItemClass()) << " rect "
            << spyRect(window.Rect()) << " title " << spyText(window.Title()) << '\n';
        for (const TControlItem& control : window.Controls()) {
            out << "    control " << control.Handle() << " id " << control.ID() << " class "
                << spyText(control.ItemClass()) << " rect " << spyRect(control.Rect()) << " text "
                << spyText(control.Text()) << '\n';
        }
    }
}

void InventorySpy::printNearMisses(const QString& searchName, std::ostream& out)
{
    const QString wanted = fileNameOf(searchName);
    for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
        // Processes in the inventory have already been printed above.
        if (inInventory(process.processId)) {
            continue;
        }
        const QString path = QString::fromStdU16String(process.executablePath);
        // Without a readable path the process's own file name is compared instead.
        if (fileNameOf(path.isEmpty() ? QString::fromStdU16String(process.exeFile) : path) == wanted) {
            out << "  but process " << process.processId << " runs "
                << (path.isEmpty() ? "a program whose path cannot be read" : spyText(path)) << '\n';
        }
    }
}

bool InventorySpy::inInventory(platform::ProcessId process) const
{
    return std::ranges::any_of(fProcesses.Items(), [&](const TProcessItem& item) { return item.ProcID() == process; });
}

bool InventorySpy::found(const QString& searchName) const
{
    // Filename() is compared as it stands, so a match relies on the inventory holding lower-case
    // paths.
    const QString lowered = searchName.toLower();
    return std::ranges::any_of(fProcesses.Items(),
                               [&](const TProcessItem& process) { return process.Filename() == lowered; });
}

} // namespace tools
