/*
 * Runs TTrayIcon against real Qt widgets to check when a minimised window goes to the tray, and
 * what the two menu actions do afterwards. The first group passes each setting and tray
 * availability in as a parameter, minimises the window and reads the result back. The second test
 * calls AddIconToSystray directly and triggers the actions, with a counter standing in for closing
 * the program.
 */
#include "widgets/TrayIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

#include "supervision/NamedCase.h"

#include <gtest/gtest.h>

namespace {

struct MinimiseCase
{
    const char* Name;
    bool setting;
    bool trayAvailable;
    bool toTray;
};

class TrayIconTest : public ::testing::TestWithParam<MinimiseCase>
{
protected:
    // The event queue is run twice, so that work queued during the first pass is also done before
    // the test looks at the window.
    void Minimise()
    {
        fWindow.showMinimized();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QWidget fWindow;
    // The callback reads this when it is called, not when the tray icon is made.
    bool fSetting = false;
    int fExits = 0;
};

TEST_P(TrayIconTest, MinimisingGoesToTheTrayOnlyWithTheSettingAndATray)
{
    fSetting = GetParam().setting;
    TTrayIcon tray(fWindow, {[this] { return fSetting; }, [this] { ++fExits; }}, GetParam().trayAvailable);
    fWindow.show();

    Minimise();

    EXPECT_EQ(tray.IconShown(), GetParam().toTray);
    EXPECT_EQ(fWindow.isVisible(), !GetParam().toTray);
    if (GetParam().toTray) {
        EXPECT_EQ(tray.Tip(), QStringLiteral("Pendrel"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrayIconTest,
                         ::testing::Values(MinimiseCase{"SettingOn", true, true, true},
                                           MinimiseCase{"SettingOff", false, true, false},
                                           MinimiseCase{"NoTray", true, false, false}),
                         CaseName<MinimiseCase>);

TEST(TrayIconMenuTest, RestoreBringsTheWindowBackAndExitClosesTheProgram)
{
    QWidget window;
    int exits = 0;
    TTrayIcon tray(window, {[] { return true; }, [&exits] { ++exits; }}, true);
    window.show();
    // 200 characters go in and kMaxTipLength are expected back, so the tip is cut rather than
    // refused.
    tray.AddIconToSystray(QString(200, QLatin1Char('x')));
    ASSERT_TRUE(tray.IconShown());
    EXPECT_EQ(tray.Tip().size(), TTrayIcon::kMaxTipLength);
    EXPECT_FALSE(window.isVisible());

    tray.RestoreAction().trigger();
    EXPECT_FALSE(tray.IconShown());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(exits, 0);

    tray.AddIconToSystray(QStringLiteral("Pendrel"));
    tray.ExitAction().trigger();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(tray.IconShown());
}

} // namespace
