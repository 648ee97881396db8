// The window map over the desktop backend, with the real simulator in English and in German.
#include "SimulatorHarness.h"
#include "serverwindow/CondorTranslation.h"
#include "serverwindow/CondorWindow.h"
#include "serverwindow/Processes.h"
#include "serverwindow/WindowRefresh.h"

#include "core/TextFunctions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace testing_support;

namespace {

simulator::LanguageTexts germanTexts()
{
    simulator::LanguageTexts texts;
    texts.windowTitle = "Condor Server f\xC3\xBCr Wettbewerbe, Version";
    texts.serverNotRunning = "Server l\xC3\xA4uft nicht";
    texts.time = "Uhrzeit: %s";
    texts.status = "Zustand: %s";
    texts.leader = "F\xC3\xBChrender: %s";
    texts.distanceFlown = "Geflogene Strecke: %0.1f km";
    texts.stopJoinIn = "Beitritt schlie\xC3\x9Ft in: %s";
    texts.joiningEnabled = "Beitritt offen";
    texts.raceStartsIn = "Rennen beginnt in: %s";
    return texts;
}

QString folderText(const std::filesystem::path& path) { return QString::fromStdU16String(pathText(path)); }


} // namespace

TEST(CondorWindowDesktopTest, TheSimulatorIsRecognisedInItsLanguage)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    const ServersBelow servers(*harness, folder.path());
    struct Case
    {
        std::string language;
        simulator::LanguageTexts texts;
    };
    for (const Case& c : {Case{"English", simulator::LanguageTexts()}, Case{"German", germanTexts()}}) {
        const std::filesystem::path serverFolder = folder.path() / c.language;
        simulator::ServerFolderOptions options;
        options.language = c.language;
        options.texts = c.texts;
        const std::u16string executable = harness->installServer(serverFolder, options);
        ASSERT_TRUE(harness->windows().openFile(executable, u"", pathText(serverFolder), platform::ShowMode::ShowNormal));

        const TCondorTranslation translation(folderText(serverFolder), QString::fromStdString(c.language), QString());
        const TCondorTranslation english{QString(), QString(), QString()};
        TCondorWindow map(TCondorWindow::ExecutablePath(folderText(serverFolder)), translation);
        TCondorWindow englishMap(map.Path(), english);
        TProcesses inventory(harness->windows());
        TWindowRefresh refresh;
        const std::vector<TCondorWindow*> maps{&map, &englishMap};
        // The window is there once the map, reading the title in the server's language, is complete and
        // the status box has a line.
        EXPECT_TRUE(harness->waitUntil([&] {
            refresh.GetAllWindowHandles(inventory, maps);
            return map.Complete() && harness->windows().listBoxCount(map.ServerBox()) > 0;
        })) << c.language;
        EXPECT_EQ(englishMap.Complete(), c.language == "English") << "the title is in the server's language";
        const auto statusLines = harness->windows().listBoxItems(map.ServerBox());
        const bool notRunningShown = std::ranges::any_of(statusLines, [&](const std::u16string& line) {
            return ContainsText(QString::fromStdU16String(line), translation.ServerISNotRunning());
        });
        EXPECT_TRUE(notRunningShown) << c.language;
    }
}
