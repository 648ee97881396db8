// The Program and Help menus of the main window on a controller of the fake desktop.

#include "widgets/ProgramMenus.h"

#include "ControllerFixture.h"
#include "settings/PendrelConfigFile.h"
#include "widgets/MainWindow.h"

#include <QAction>
#include <QMenuBar>

using namespace Qt::Literals::StringLiterals;

namespace {

// Triggers menu entries by their captions and records what they would have opened. SetUp attaches
// the window to a started controller and builds the menus on both, with three hooks that append
// addresses and folders to lists in place of a browser or file manager. The tests then compare
// those lists and the settings on disk. The Paypal flag links donating and leaving: once it is
// saved, the appeal is not shown again.
class ProgramMenusTest : public ControllerFixture
{
protected:
    ProgramMenusTest() { fShownOn = &fWindow; }
    ~ProgramMenusTest() override { fController.reset(); }

    void SetUp() override
    {
        InstallCondor();
        ASSERT_TRUE(StartController());
        fWindow.SetController(fController.get());
        // The hooks capture this fixture and fill its lists, so they may not be called after it is
        // gone.
        fMenus = std::make_unique<TProgramMenus>(
            fWindow, *fController,
            TProgramMenus::THooks{[this](const QString& url) { fPages << url; },
                                  [this](const QString& folder) { fFolders << folder; },
                                  [this](const QString& url) { fAppeals << url; }});
    }

    // A missing entry fails the test by its caption and returns from here, but the calling test
    // goes on.
    void Trigger(const QString& caption)
    {
        QAction* entry = fMenus->Entry(caption);
        ASSERT_NE(entry, nullptr) << caption.toStdString();
        entry->trigger();
    }

    // Reads the settings from disk anew, so it shows what was saved and not what the controller
    // holds in memory.
    bool SavedPaypal() const { return TPendrelConfigFile(ProgramDirectory(), true).Configuration.Paypal; }

    TfrmMain fWindow;
    std::unique_ptr<TProgramMenus> fMenus;
    QStringList fPages;
    QStringList fFolders;
    QStringList fAppeals;
};

TEST_F(ProgramMenusTest, TheWebEntriesOpenTheMakersPagesFromTheSettings)
{
    // The addresses change after SetUp has built the menus. The entries therefore have to read
    // them when triggered, not when created.
    TServiceAddresses& addresses = fController->Config().Configuration.ServiceAddresses;
    addresses.ProgramSite = u"https://site.test"_s;
    addresses.FeatureRequests = u"https://site.test/wishes"_s;
    for (const QString& caption : {u"Online Help"_s, u"Show changelog"_s, u"Pendrel-Website"_s,
                                   u"Request a feature or send a bug report"_s}) {
        Trigger(caption);
    }
    // Help and changelog are derived from the site's address by adding "/help" and "/changelog",
    // while the feature page has an address of its own.
    EXPECT_EQ(fPages, QStringList({u"https://site.test/help"_s, u"https://site.test/changelog"_s,
                                   u"https://site.test"_s, u"https://site.test/wishes"_s}));
}

TEST_F(ProgramMenusTest, DonatingOpensTheDonationPageAndSparesTheAppealWhenClosing)
{
    fController->Config().Configuration.ServiceAddresses.Donation = u"https://site.test/donate"_s;
    Trigger(u"Donate"_s);
    EXPECT_EQ(fPages, QStringList{u"https://site.test/donate"_s});
    EXPECT_TRUE(SavedPaypal());

    // Leaving right after a donation adds no appeal, because the saved flag already counts as an
    // answer.
    fMenus->ExitFromMenu();
    EXPECT_TRUE(fAppeals.isEmpty());
}

TEST_F(ProgramMenusTest, TheAppealForSupportComesOnceAtTheFirstExitFromTheMenu)
{
    fWindow.show();
    Trigger(u"Exit Pendrel"_s);
    // The first exit shows the appeal, saves the flag and closes the window.
    EXPECT_EQ(fAppeals.size(), 1);
    EXPECT_TRUE(SavedPaypal());
    EXPECT_FALSE(fWindow.isVisible());

    // Shown again because the first exit closed it. The count stays at 1 after the second exit, so
    // the appeal was not repeated.
    fWindow.show();
    fMenus->ExitFromMenu();
    EXPECT_EQ(fAppeals.size(), 1);
}

TEST_F(ProgramMenusTest, TheDataFolderOpensInTheFileManager)
{
    Trigger(u"Open Pendrel directory"_s);
    EXPECT_EQ(fFolders, QStringList{fController->AppDirectory()});
}

TEST_F(ProgramMenusTest, TheProgramMenuComesFirstAndEveryHelpEntryIsThere)
{
    // value(0) gives null for an empty menu bar, so the comparison fails there without reading
    // past the end.
    EXPECT_EQ(fWindow.menuBar()->actions().value(0), fMenus->ProgramMenu().menuAction());
    for (const QString& caption :
         {u"Show Magic Commands help"_s, u"Show Startparameter help"_s, u"Show OpenSSL toolkit license"_s,
          u"About Pendrel"_s}) {
        EXPECT_NE(fMenus->Entry(caption), nullptr) << caption.toStdString();
    }
}

} // namespace
