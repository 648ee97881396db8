// The window map over the desktop backend, with the real simulator in English and in German.
#include "SimulatorHarness.h"
#include "serverwindow/CondorTranslation.h"
#include "serverwindow/CondorWindow.h"
#include "serverwindow/Processes.h"
#include "serverwindow/WindowRefresh.h"

#include "core/TextFunctions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace testing_support;

namespace {

// The path goes through UTF-16, so letters outside ASCII do not depend on the encoding of the
// current locale.
QString folderText(const std::filesystem::path& path) { return QString::fromStdU16String(pathText(path)); }

// The user's configuration folder of the programs started meanwhile, with the registry stand-in.
class ConfigurationFolder
{
public:
    // The old value is copied into a string, because the pointer from getenv may become invalid
    // once setenv changes the variable. The environment belongs to the whole process and is
    // inherited at start, so this object must exist before the program that is to see it.
    explicit ConfigurationFolder(std::filesystem::path folder) : fFolder(std::move(folder))
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            fOld = old;
        }
        setenv("XDG_CONFIG_HOME", fFolder.c_str(), 1);
    }
    ~ConfigurationFolder()
    {
        // An unset variable is not the same as an empty one, so it is removed again instead of
        // being set to nothing.
        if (fOld) {
            setenv("XDG_CONFIG_HOME", fOld->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    // A copy would restore the variable a second time, and possibly too early.
    ConfigurationFolder(const ConfigurationFolder&) = delete;
    ConfigurationFolder& operator=(const ConfigurationFolder&) = delete;

    // The file is replaced on each call, so the second language does not meet entries of the
    // first. The temporary stream closes at the end of its statement, which leaves the content
    // complete on disk before a program is started.
    void writeRegistry(const std::string& content) const
    {
        std::filesystem::create_directories(fFolder / "Pendrel");
        std::ofstream(fFolder / "Pendrel" / "registry.ini") << content;
    }

private:
    std::filesystem::path fFolder;
    std::optional<std::string> fOld;
};

} // namespace

// The simulator process, like the supervisor, takes its language from the installation folder and
// language the registry stand-in names.
TEST(CondorWindowDesktopTest, TheSimulatorIsRecognisedInItsLanguage)
{
    // Declared first and so destroyed last, after everything below that works inside this folder.
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    const ServersBelow servers(*harness, folder.path());
    const ConfigurationFolder configuration(folder.path() / "config");
    for (const std::string language : {"English", "German"}) {
        const std::filesystem::path serverFolder = folder.path() / language;
        simulator::ServerFolderOptions options;
        options.language = language;
        options.texts = simulator::LanguageTexts::forLanguage(language);
        const std::u16string executable = harness->installServer(serverFolder, options);
        // This has to come before openFile, since the started program finds its language here.
        configuration.writeRegistry("[HKEY_CURRENT_USER\\SOFTWARE\\Condor]\nInstallDir=" + serverFolder.string() +
                                    "\nLanguage=" + language + "\n");
        ASSERT_TRUE(harness->windows().openFile(executable, u"", pathText(serverFolder), platform::ShowMode::ShowNormal));

        const TCondorTranslation translation(folderText(serverFolder), QString::fromStdString(language), QString());
        // Without folder and language the translation falls back to its English texts.
        const TCondorTranslation english{QString(), QString(), QString()};
        TCondorWindow map(TCondorWindow::ExecutablePath(folderText(serverFolder)), translation);
        // Both maps look for the same executable, so only the expected title tells them apart.
        TCondorWindow englishMap(map.Path(), english);
        TProcesses inventory(harness->windows());
        TWindowRefresh refresh;
        const std::vector<TCondorWindow*> maps{&map, &englishMap};
        // The window is there once the map, reading the title in the server's language, is complete and
        // the status box has a line.
        EXPECT_TRUE(harness->waitUntil([&] {
            // The handles are fetched anew in each round, because the window appears some time
            // after the program starts. The list box is asked for only once the map is complete.
            refresh.GetAllWindowHandles(inventory, maps);
            return map.Complete() && harness->windows().listBoxCount(map.ServerBox()) > 0;
        })) << language;
        // The English map went through the same refreshes. In the German round it must stay
        // incomplete, which shows that the path of the executable alone is not enough for a match.
        EXPECT_EQ(englishMap.Complete(), language == "English") << "the title is in the server's language";
        const auto statusLines = harness->windows().listBoxItems(map.ServerBox());
        const bool notRunningShown = std::ranges::any_of(statusLines, [&](const std::u16string& line) {
            // The label only has to occur within the line, so other text around it does no harm.
            return ContainsText(QString::fromStdU16String(line), translation.ServerISNotRunning());
        });
        EXPECT_TRUE(notRunningShown) << language;
    }
}
