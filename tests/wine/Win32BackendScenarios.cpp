/*
 * Puts real windows, processes, registry values and files in place through the Windows API, then
 * compares what the platform layer reports about them with what was set up. Each scenario is a
 * plain function that gets a harness for the window system and the simulator, and a checks object
 * that collects the results; those about registry reading, files and sound leave the harness
 * unused. The functions are private to this unit and are reached through the list returned at the
 * end. Registry keys outlive the process, so the scenarios that write them also delete them.
 */
#include "Win32BackendScenarios.h"

#include "Win32Harness.h"

#include "platform/FileServices.h"
#include "platform/Text.h"
#include "platform/win32/Win32Conversions.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32SoundPlayer.h"

#include <fstream>

namespace testing_support {

using platform::WindowHandle;

namespace {

// A window of this test program, destroyed with the object unless the scenario destroys it first.
class OwnWindow
{
public:
    // A child style such as WS_CHILD needs a parent; without one the window is top-level. The
    // position and size are fixed, as the scenarios look only at text, class, items and children.
    OwnWindow(const wchar_t* className, DWORD style, HWND parent = nullptr)
        : fHwnd(CreateWindowExW(0, className, L"own", style, 10, 20, 200, 100, parent, nullptr,
                                GetModuleHandleW(nullptr), nullptr))
    {
    }
    ~OwnWindow() { destroy(); }
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;

    HWND hwnd() const { return fHwnd; }
    WindowHandle handle() const { return platform::fromHwnd(fHwnd); }
    // Clearing the handle makes a second call do nothing, so the destructor may follow an explicit
    // destroy(). From then on handle() converts a null HWND instead of the old value.
    void destroy()
    {
        if (fHwnd != nullptr) {
            DestroyWindow(fHwnd);
            fHwnd = nullptr;
        }
    }

private:
    HWND fHwnd;
};

void listBoxWithAnEmptyItemReadsIt(SimulatorHarness& harness, ScenarioChecks& checks)
{
    // The style leaves out LBS_SORT, so items stay in the order they are added. A sorted list
    // would move the empty text to the front, and index 1 would no longer be the empty item.
    const OwnWindow listBox(L"LISTBOX", WS_OVERLAPPED);
    for (const wchar_t* item : {L"first", L"", L"third"}) {
        SendMessageW(listBox.hwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    platform::WindowSystem& windows = harness.windows();
    checks.expectEqual(windows.listBoxItems(listBox.handle()), std::vector<std::u16string>{u"first", u"", u"third"},
                       "items");
    checks.expectEqual(windows.listBoxItemLength(listBox.handle(), 1), 0, "length of the empty item");
    // An empty item and a failed read could both look like an empty text, which is why the whole
    // list is compared above: the empty item must keep its place between its neighbours.
    checks.expectEqual(windows.listBoxItem(listBox.handle(), 1), u"", "the empty item");
}

void windowsThatVanishAfterEnumerationReadEmpty(SimulatorHarness& harness, ScenarioChecks& checks)
{
    OwnWindow parent(L"STATIC", WS_OVERLAPPED);
    const OwnWindow child(L"EDIT", WS_CHILD, parent.hwnd());
    platform::WindowSystem& windows = harness.windows();
    const std::vector<WindowHandle> found = windows.childWindows(parent.handle());
    // Stops here on a wrong count, since found[0] is used below and would be out of range for an
    // empty list.
    if (!checks.expectEqual(found.size(), 1, "children before")) {
        return;
    }
    // Window class names ignore case when a window is created, but the system reports the
    // registered spelling: created as EDIT, read back as Edit.
    checks.expectEqual(windows.className(found[0]), u"Edit", "class of the child");
    // Destroying the parent destroys its child too, so found[0] now names a window that no longer
    // exists.
    parent.destroy();
    // Two kinds of dead handle are tried: parent.handle() is null after destroy(), while found[0]
    // still holds the former value of the child. Both must give empty or zero answers, and posting
    // must report failure.
    for (const WindowHandle window : {parent.handle(), found[0]}) {
        const std::string which = " of vanished window " + std::to_string(window);
        checks.expectEqual(windows.windowText(window), u"", "text" + which);
        checks.expectEqual(windows.className(window), u"", "class" + which);
        checks.expectEqual(windows.windowRect(window), platform::Rect(), "rectangle" + which);
        checks.expectEqual(windows.controlId(window), 0, "control id" + which);
        checks.expectEqual(windows.listBoxCount(window), 0, "list count" + which);
        checks.expect(windows.childWindows(window).empty(), "children" + which);
        checks.expect(!windows.postSystemCommand(window, platform::SystemCommand::Close), "posting" + which);
    }
}

void snapshotNamesEveryProcessByItsBareFileName(SimulatorHarness& harness, ScenarioChecks& checks)
{
    const std::vector<platform::ProcessEntry> processes = harness.windows().processSnapshot();
    // One entry would be this program alone, so at least two are needed to show that other
    // processes are listed.
    checks.expect(processes.size() > 1, "more than this program runs");
    bool foundSelf = false;
    for (const platform::ProcessEntry& process : processes) {
        checks.expect(!process.exeFile.empty() && process.exeFile.find(u'\\') == std::u16string::npos,
                      "bare file name of process " + std::to_string(process.processId));
        foundSelf = foundSelf || process.processId == GetCurrentProcessId();
        // The full path is compared only for this process, whose location is known. Both sides are
        // lowered because Windows paths may differ in case and still mean the same file.
        if (process.processId == GetCurrentProcessId()) {
            checks.expectEqual(platform::lowerAscii(process.executablePath),
                               platform::lowerAscii(pathText(ownFolder() / "pendrel-wine-tests.exe")),
                               "full path of this program");
        }
    }
    // Without this check, a snapshot lacking this program would skip the path comparison and still
    // pass.
    checks.expect(foundSelf, "this program is in the snapshot");
}

void registryValuesAreReadAsStrings(SimulatorHarness&, ScenarioChecks& checks)
{
    const wchar_t* key = L"Software\\PendrelWineTest";
    const std::wstring folder = L"C:\\Condor";
    // The size is in bytes and includes the terminating null: C:\Condor has 9 characters, so (9 +
    // 1) * 2 = 20 bytes. The call creates the key if it does not exist yet.
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"InstallDir", REG_SZ, folder.c_str(),
                    static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    const platform::Win32Registry registry;
    const auto value = registry.readString(platform::RegistryRoot::CurrentUser, u"Software\\PendrelWineTest", u"InstallDir");
    checks.expectEqual(value.value_or(u"(none)"), u"C:\\Condor", "a written value");
    checks.expect(!registry.readString(platform::RegistryRoot::CurrentUser, u"Software\\PendrelWineTest", u"Language"),
                  "a missing value");
    // Same path and value name as the one written, but under the other root, so a reader that
    // ignored the root would find the value and fail here.
    checks.expect(!registry.readString(platform::RegistryRoot::LocalMachine, u"Software\\PendrelWineTest", u"InstallDir"),
                  "a missing key");
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
}

// The Windows build of the simulator finds its language as the supervisor does: the installation
// folder and language under HKEY_CURRENT_USER\SOFTWARE\Condor.
void simulatorTakesItsLanguageFromTheRegisteredInstallation(SimulatorHarness& harness, ScenarioChecks& checks)
{
    TemporaryFolder folder;
    simulator::ServerFolderOptions options;
    options.language = "German";
    options.texts = simulator::LanguageTexts::forLanguage("German");
    // The server goes into a subfolder of the temporary folder, and InstallDir below must name
    // that same subfolder.
    const std::u16string executable = harness.installServer(folder.path() / "Condor", options);
    const wchar_t* key = L"SOFTWARE\\Condor";
    const std::wstring installFolder = (folder.path() / "Condor").wstring();
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"InstallDir", REG_SZ, installFolder.c_str(),
                    static_cast<DWORD>((installFolder.size() + 1) * sizeof(wchar_t)));
    const std::wstring language = L"German";
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Language", REG_SZ, language.c_str(),
                    static_cast<DWORD>((language.size() + 1) * sizeof(wchar_t)));
    platform::WindowSystem& windows = harness.windows();
    if (checks.expect(windows.openFile(executable, u"", pathText(folder.path() / "Condor"), platform::ShowMode::ShowNormal),
                      "the server starts")) {
        std::u16string title;
        // The lookup starts over on each poll, because the process and its form appear some time
        // after the launch. The result of the wait is not needed: on a timeout the title stays
        // empty and the comparison below reports it.
        harness.waitUntil([&] {
            for (const platform::ProcessEntry& process : harness.processesOf(executable)) {
                for (const WindowHandle window : harness.topLevelWindowsOf(process.processId)) {
                    if (windows.className(window) == u"TDedicatedForm") {
                        title = windows.windowText(window);
                    }
                }
            }
            return !title.empty();
        });
        checks.expectEqual(title, u"Condor Wettbewerbsserver, Version 2.2.0", "the German title");
    }
    // Runs even when the start failed. It must come before the temporary folder goes out of scope,
    // since Windows does not delete the file of a running program.
    harness.endProcessesBelow(folder.path());
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
}

void fileServicesAnswerForRealFiles(SimulatorHarness&, ScenarioChecks& checks)
{
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "locked.txt";
    // The stream is a temporary and closes at the end of this statement, so the file is on disk
    // and no longer open when it is checked below.
    std::ofstream(file) << "text";
    const std::u16string fileText = pathText(file);
    checks.expect(platform::hasWriteAccess(pathText(folder.path())), "write access to a temporary folder");
    checks.expect(!platform::hasWriteAccess(pathText(folder.path() / "missing")), "no access to a missing folder");
    checks.expect(!platform::isFileInUse(fileText), "a closed file is not in use");
    // A share mode of 0 makes every further attempt to open the file fail until the handle is
    // closed.
    const HANDLE open = CreateFileW(file.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    checks.expect(platform::isFileInUse(fileText), "a file opened without sharing is in use");
    // Has to happen before the copy, which could not read the file while this handle excludes
    // others.
    CloseHandle(open);
    checks.expect(!platform::specialFolderPath(platform::SpecialFolder::LocalAppData).empty(),
                  "the local application-data folder");
    const std::filesystem::path target = folder.path() / "copies";
    // Created beforehand, so that the target names an existing folder and the copy lands inside it
    // under its own name.
    std::filesystem::create_directory(target);
    checks.expect(platform::shellFileOperation({fileText}, {pathText(target)}, platform::FileOperation::Copy, false),
                  "copying into a folder");
    checks.expect(std::filesystem::exists(target / "locked.txt"), "the copy exists");
    // Deleting has no target, hence the empty second list. Only the copy is removed.
    checks.expect(platform::shellFileOperation({pathText(target / "locked.txt")}, {}, platform::FileOperation::Delete,
                                               false),
                  "deleting");
    checks.expect(!std::filesystem::exists(target / "locked.txt"), "the copy is gone");
}

void versionResourceOfTheSimulatorIsRead(SimulatorHarness& harness, ScenarioChecks& checks)
{
    const platform::FileVersionInfo version = platform::fileVersionInfo(pathText(harness.simulatorBinary()));
    checks.expectEqual(version.internalName, u"CondorDedicated", "internal name");
    checks.expectEqual(version.fileVersion, u"2.2.0", "file version");
    // A file that cannot be found is answered with empty fields.
    const platform::FileVersionInfo none = platform::fileVersionInfo(u"C:\\missing\\program.exe");
    checks.expect(none.internalName.empty() && none.fileVersion.empty(), "a missing file has no version");
}

void missingSoundFileIsNotPlayed(SimulatorHarness&, ScenarioChecks& checks)
{
    platform::Win32SoundPlayer player;
    checks.expect(!player.playFile(u"C:\\missing\\sound.wav"), "a missing file");
}

} // namespace

const std::vector<Scenario>& win32BackendScenarios()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. A new scenario has to be entered here, as nothing outside can reach its function.
    static const std::vector<Scenario> scenarios{
        {"ListBoxWithAnEmptyItemReadsIt", listBoxWithAnEmptyItemReadsIt},
        {"WindowsThatVanishAfterEnumerationReadEmpty", windowsThatVanishAfterEnumerationReadEmpty},
        {"SnapshotNamesEveryProcessByItsBareFileName", snapshotNamesEveryProcessByItsBareFileName},
        {"RegistryValuesAreReadAsStrings", registryValuesAreReadAsStrings},
        {"SimulatorTakesItsLanguageFromTheRegisteredInstallation", simulatorTakesItsLanguageFromTheRegisteredInstallation},
        {"FileServicesAnswerForRealFiles", fileServicesAnswerForRealFiles},
        {"VersionResourceOfTheSimulatorIsRead", versionResourceOfTheSimulatorIsRead},
        {"MissingSoundFileIsNotPlayed", missingSoundFileIsNotPlayed},
    };
    return scenarios;
}

} // namespace testing_support
