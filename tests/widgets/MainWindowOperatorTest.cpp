// The main window as a new operator meets it: its icon in the window, the tray and the about box, where
// it opens, what its status bar and panels say in each server status, the keys of its menus.

#include "widgets/MainWindow.h"

#include "ControllerFixture.h"
#include "TestSupport.h"
#include "core/IniDocument.h"
#include "orchestration/ServerCommands.h"
#include "simulator/server/ServerFolderInstaller.h"
#include "supervision/FrameServer.h"
#include "widgets/ProgramMenus.h"
#include "widgets/ServerPanel.h"
#include "widgets/TrayIcon.h"
#include "widgets/dialogs/AboutDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

// Three pilots who join, start and fly on without landing: the race runs until it is closed.
const char* const kRacingPilots = R"(load 2 connect Tom 101 T1
load 2 connect Ann 102 A2
load 2 connect Bob 103 B3
load 3 join Tom
load 3 join Ann
load 3 join Bob
flight 10 release Tom
flight 10 release Ann
flight 10 release Bob
flight 40 starttask Tom
flight 40 starttask Ann
flight 40 starttask Bob
)";

// Walks the main window through the states an operator sees, using real widgets and a simulated
// server on virtual time. StartWindow must run first in each test: it writes the settings, starts
// the controller from them and attaches window and menus to it. The long status test then issues
// server commands and advances the clock with RunFor until the unit reports the expected status,
// reading texts, measuring them and saving a picture at each stage. In it, page 0 of the tabs is
// the program log, so unit 0 is on page 1.
class MainWindowOperatorTest : public ControllerFixture
{
protected:
    MainWindowOperatorTest() { fShownOn = &fWindow; }
    ~MainWindowOperatorTest() override
    {
        // The menus were given references to the controller and the window, so they are released
        // before the controller is.
        fMenus.reset();
        fController.reset();
    }

    // A server whose race takes seconds of virtual time.
    QString InstallFastServer(const QString& name, int port)
    {
        const QString directory = fFolder.filePath(name);
        simulator::ServerFolderOptions options;
        options.port = port;
        options.serverName = name.toStdString();
        // These pilots never land, so status 4 lasts until the test closes the server. A race that
        // ended by itself would change the texts under the checks.
        options.scenario = kRacingPilots;
        options.timeScale = 60;
        options.joinTimeLimit = 1;
        const std::filesystem::path folder = directory.toStdString();
        simulator::installServerFolder(folder, {}, options);
        std::ofstream(folder / "CondorDedicated.exe") << "simulated";
        // Appending has to follow installServerFolder, which writes into the same folder. The
        // lines land in whichever section the file ends with. Each stream is a temporary, so it is
        // flushed and closed at the end of its statement.
        std::ofstream(folder / "simulator.ini", std::ios::app) << "Scenario=scenario.txt\r\nRaceMinutes=600\r\n";
        return directory;
    }

    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this method but not
    // the calling test, and fMenus is then still null.
    void StartWindow(const QStringList& servers)
    {
        InstallCondor();
        // The settings have to be on disk before the controller starts.
        WriteSettings(servers);
        ASSERT_TRUE(StartController());
        fWindow.SetController(fController.get());
        fMenus = std::make_unique<TProgramMenus>(fWindow, *fController, TProgramMenus::THooks{});
    }

    QString Field(int page, const QString& name) const
    {
        auto* field = fWindow.Panel(page)->findChild<QLineEdit*>(name);
        // An absent field gives a text of its own. With an empty string instead, the checks for
        // cleared fields after a close would pass even if the field had been renamed or removed.
        return field ? field->text() : u"<missing>"_s;
    }
    QString Label(int page, const QString& name) const
    {
        auto* label = fWindow.Panel(page)->findChild<QLabel*>(name);
        return label ? label->text() : u"<missing>"_s;
    }

    void SaveScreenshot(const QString& name)
    {
        // What the event loop would have done meanwhile: the layouts follow their new texts.
        QApplication::processEvents();
        const QString folder = QString::fromUtf8(PENDREL_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        // grab renders the window into a pixmap without needing it on a physical display. A
        // picture of the same name from an earlier run is overwritten.
        fWindow.grab().save(QDir(folder).filePath(name));
    }

    // Every label, field and button of the window shows its whole text.
    void ExpectNoTextCut(const std::string& where)
    {
        // Pending layout requests are handled first, otherwise new texts would be measured against
        // old widths.
        QApplication::processEvents();
        for (const QLabel* label : fWindow.findChildren<QLabel*>()) {
            // Skipped are labels that are hidden, wrap their text, show a picture or are empty.
            // Pages of a tab widget that are not current count as hidden, so the caller has to
            // select the page it wants measured.
            if (label->isVisible() && !label->wordWrap() && label->pixmap().isNull() && !label->text().isEmpty()) {
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << where << ": label " << label->objectName().toStdString() << " \""
                    << label->text().toStdString() << "\"";
            }
        }
        for (const QLineEdit* field : fWindow.findChildren<QLineEdit*>()) {
            // Editable fields are left out, since they scroll while someone types. A read-only
            // field has to show its value at once.
            if (field->isVisible() && field->isReadOnly() && !field->text().isEmpty()) {
                // What a line edit leaves for its text inside its frame.
                const int room = field->width() - 2 * (field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2);
                // With a width of 100 and a frame of 1, the room is 100 - 2 * (1 + 2) = 94 pixels,
                // so a text of 95 pixels fails.
                EXPECT_GE(room, field->fontMetrics().horizontalAdvance(field->text()))
                    << where << ": field " << field->objectName().toStdString() << " \""
                    << field->text().toStdString() << "\"";
            }
        }
    }

    TfrmMain fWindow;
    std::unique_ptr<TProgramMenus> fMenus;
};

TEST_F(MainWindowOperatorTest, TheProgramsIconIsOnTheWindowTheTrayAndTheAboutBox)
{
    StartWindow({InstallServer(u"A"_s, 56321)});
    EXPECT_FALSE(fWindow.windowIcon().isNull());
    TTrayIcon tray(fWindow, {}, true);
    tray.AddIconToSystray(u"Pendrel"_s);
    EXPECT_FALSE(tray.Icon().isNull()) << "no empty tray slot";
    tray.RemoveIconFromSystray();
    TfrmAbout about(fController->Config().Configuration.ServiceAddresses, &fWindow);
    EXPECT_FALSE(about.windowIcon().isNull());
    // Equal cache keys mean that both icons refer to the same contents, which two icons that are
    // merely not empty would not show.
    EXPECT_EQ(about.windowIcon().cacheKey(), fWindow.windowIcon().cacheKey());
}

TEST_F(MainWindowOperatorTest, AFirstStartOpensAtASensibleSizeCentredWithItsTitleBarOnTheScreen)
{
    StartWindow({InstallServer(u"A"_s, 56321)});
    // The settings hold no stored position yet, so this call has to choose size and place by
    // itself.
    fWindow.KeepPosition();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = fWindow.geometry();
    EXPECT_GT(placed.width(), fWindow.minimumWidth());
    EXPECT_GT(placed.height(), fWindow.minimumHeight()) << "not the least size";
    // On a screen smaller than the minimum size the window cannot fit, so the minimum size is
    // accepted there in place of containment.
    EXPECT_TRUE(screen.contains(placed) || placed.size() == fWindow.minimumSize());
    // geometry() leaves out the window frame, so its top is the client area's and the title bar
    // needs space above it.
    EXPECT_GE(placed.top(), screen.top() + 20) << "room for the title bar above the client area";
    // Two pixels of tolerance absorb the integer rounding of the two centres.
    EXPECT_LE(std::abs(placed.center().x() - screen.center().x()), 2);
    fWindow.show();
}

TEST_F(MainWindowOperatorTest, AStoredPositionOffEveryScreenIsMovedBackOntoOne)
{
    StartWindow({InstallServer(u"A"_s, 56321)});
    TIniDocument ini;
    ASSERT_TRUE(ini.loadFromFile(SettingsFile()));
    // The position is written after StartWindow and before KeepPosition, which is the call that
    // reads it. At 9000, 7000 the window would lie beyond an ordinary desktop.
    ini.writeInteger(u"frmMain_Position"_s, u"Left"_s, 9000);
    ini.writeInteger(u"frmMain_Position"_s, u"Top"_s, 7000);
    ini.writeInteger(u"frmMain_Position"_s, u"Width"_s, 700);
    ini.writeInteger(u"frmMain_Position"_s, u"Height"_s, 540);
    ini.writeBool(u"frmMain_Position"_s, u"Maximized"_s, false);
    ASSERT_TRUE(ini.saveToFile(SettingsFile()));
    fWindow.KeepPosition();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A partial overlap is enough here. The next check keeps the top edge low enough for the title
    // bar to be reached.
    EXPECT_TRUE(screen.intersects(fWindow.geometry())) << "on the screen";
    EXPECT_GE(fWindow.geometry().top(), screen.top() + 20);
    // This holds as long as 700 by 540 is not below the window's minimum size, which Qt would
    // enforce over the stored one.
    EXPECT_EQ(fWindow.geometry().size(), QSize(700, 540)) << "the stored size is kept";
}

TEST_F(MainWindowOperatorTest, MenuEntriesHaveTheConventionalKeysAndNoKeyIsGivenTwice)
{
    // Two servers are configured, so a key handed out once per server would turn up as a
    // duplicate.
    StartWindow({InstallServer(u"A"_s, 56321), InstallServer(u"B"_s, 56322)});
    ASSERT_NE(fMenus->Entry(u"Options"_s), nullptr) << "the Program menu holds the settings";
    const std::map<QString, QKeySequence> expected = {
        {u"Exit Pendrel"_s, QKeySequence(u"Ctrl+Q"_s)},
        {u"Online Help"_s, QKeySequence(u"F1"_s)},
    };
    for (const auto& [caption, key] : expected) {
        ASSERT_NE(fMenus->Entry(caption), nullptr) << caption.toStdString();
        EXPECT_EQ(fMenus->Entry(caption)->shortcut(), key) << caption.toStdString();
    }
    EXPECT_FALSE(fMenus->Entry(u"Options"_s)->shortcut().isEmpty());

    std::map<QString, QString> owners;
    int withKeys = 0;
    for (const QAction* action : fWindow.findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            ++withKeys;
            const QString text = key.toString();
            // emplace does not replace an existing entry. For a key seen before, fresh is false
            // and at points to the first owner, so the message can name both actions.
            const auto [at, fresh] = owners.emplace(text, action->text());
            EXPECT_TRUE(fresh) << text.toStdString() << " on \"" << at->second.toStdString() << "\" and \""
                               << action->text().toStdString() << "\"";
        }
    }
    // The three entries checked above would not reach 7 with one key each, so the count also
    // guards against a search that finds too few actions.
    EXPECT_GE(withKeys, 7) << "the server commands have keys too";
}

TEST_F(MainWindowOperatorTest, EveryStatusShowsThePresentAndFitsAtTheOperatorsScreenSize)
{
    StartWindow({InstallFastServer(u"Demo Server 1"_s, 56321), InstallFastServer(u"Demo Server 2"_s, 56322)});
    fWindow.resize(1366, 768);
    fWindow.show();
    // Page 1 shows unit 0, the server the commands below act on. The status text and the
    // measurements both depend on the selected page.
    fWindow.Pages()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(fWindow.StatusText(), u"Demo Server 1: DS is not running"_s);
    ExpectNoTextCut("status 0");
    SaveScreenshot(u"main-window-status-0.png"_s);

    fController->Commands().RunServerAction(TServerAction::Execute, 0);
    RunFor(10000);
    ASSERT_EQ(Unit(0).GetStatus(), 1);
    EXPECT_EQ(fWindow.StatusText(), u"Demo Server 1: Server is executed"_s);
    ExpectNoTextCut("status 1");
    SaveScreenshot(u"main-window-status-1.png"_s);

    fController->Commands().RunServerAction(TServerAction::Start, 0);
    // Waits at most 60 virtual seconds for status 2 and the three pilots, so the panel is measured
    // with users in it. The loop ends silently on a timeout and leaves the verdict on the status
    // to the assertion after it.
    for (int second = 0; second < 60 && (Unit(0).GetStatus() != 2 || Unit(0).UserCount() < 3); ++second) {
        RunFor(1000);
    }
    ASSERT_EQ(Unit(0).GetStatus(), 2);
    EXPECT_EQ(fWindow.StatusText(), u"Demo Server 1: Server is running"_s);
    // A visit to the other tab shows that the status text follows the selection and not the server
    // that changed last. The way back to page 1 is needed for the measurement and the picture.
    fWindow.Pages()->setCurrentIndex(2);
    EXPECT_EQ(fWindow.StatusText(), u"Demo Server 2: DS is not running"_s) << "the selected server's";
    fWindow.Pages()->setCurrentIndex(1);
    ExpectNoTextCut("status 2");
    SaveScreenshot(u"main-window-status-2.png"_s);

    fController->Commands().RunServerAction(TServerAction::BeginStartProcedure, 0);
    for (int second = 0; second < 60 && Unit(0).GetStatus() != 3; ++second) {
        RunFor(1000);
    }
    ASSERT_EQ(Unit(0).GetStatus(), 3);
    ExpectNoTextCut("status 3");
    SaveScreenshot(u"main-window-status-3.png"_s);

    // No command is given for this step: status 3 passes into status 4 by itself as the clock
    // advances.
    for (int second = 0; second < 120 && Unit(0).GetStatus() != 4; ++second) {
        RunFor(1000);
    }
    ASSERT_EQ(Unit(0).GetStatus(), 4);
    // Five more seconds take the panel past the moment of the change before its fields are read.
    RunFor(5000);
    EXPECT_EQ(Field(1, u"edtJoinTime"_s), QString()) << "no count-down left once the race runs";
    EXPECT_EQ(Label(1, u"statServerPanel0"_s), u"Task is running"_s);
    ExpectNoTextCut("status 4");
    SaveScreenshot(u"main-window-status-4.png"_s);

    // Yes to whichever question about the pilots comes.
    fQuestions.AnswerNext(true);
    fQuestions.AnswerNext(true);
    fController->Commands().RunServerAction(TServerAction::Close, 0);
    for (int second = 0; second < 120 && Unit(0).GetStatus() != 0; ++second) {
        RunFor(1000);
    }
    ASSERT_EQ(Unit(0).GetStatus(), 0);
    // Status 0 has two texts: "DS is not running" at first, and this one after a server has been
    // executed and closed.
    EXPECT_EQ(fWindow.StatusText(), u"Demo Server 1: Server is not executed"_s);
    EXPECT_EQ(Label(1, u"statServerPanel0"_s), u"Server is not executed"_s);
    EXPECT_EQ(Field(1, u"edtServerStatus"_s), QString()) << "no task status after the close";
    EXPECT_EQ(Field(1, u"edtGameTime"_s), QString());
    // Without users the caption ends after its space, with no number behind it.
    EXPECT_EQ(Label(1, u"lblUsers"_s), u"Users "_s);
    EXPECT_FALSE(fWindow.Panel(1)->findChild<QLineEdit*>(u"edText"_s)->isEnabled()) << "nothing to send to";
    ExpectNoTextCut("closed");
    SaveScreenshot(u"main-window-closed.png"_s);
}

} // namespace
