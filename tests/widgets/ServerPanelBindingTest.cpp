// A supervision unit shown on its panel: what the operator does on the panel reaches the unit, and what
// the unit does shows on the panel.

#include "widgets/ServerPanelBinding.h"

#include "platform/VirtualClock.h"
#include "serverwindow/CondorTranslation.h"
#include "settings/PendrelConfigFile.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "supervision/ClockWaits.h"
#include "supervision/FrameServer.h"
#include "supervision/StartStopTimes.h"
#include "supervision/UserQuestions.h"
#include "widgets/ServerPanel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class ServerPanelBindingTest : public ::testing::Test
{
protected:
    ServerPanelBindingTest()
    {
        fConfig.Configuration.DedicatedServers.resize(1);
        fConfig.Configuration.DedicatedServers[0].Path = fFolder.filePath(u"Server"_s);
        fUnit = std::make_unique<TframeServer>(
            TframeServer::Parts{fWindows, fClock, fWaits, fQuestions, fTranslation, nullptr, &fPanel}, 0, fConfig);
        BindServerPanel(fPanel, *fUnit);
    }

    QTemporaryDir fFolder;
    platform::VirtualClock fClock{1'750'000'000'000};
    TClockWaits fWaits{fClock};
    platform::FakeWindowSystem fWindows{fClock};
    THeadlessQuestions fQuestions;
    TCondorTranslation fTranslation{QString(), QString(), QString()};
    TPendrelConfigFile fConfig{fFolder.path(), false};
    TServerPanel fPanel;
    std::unique_ptr<TframeServer> fUnit;
};

TEST_F(ServerPanelBindingTest, AModeChosenOnThePanelArmsTheUnitsRowAndThePanelShowsIt)
{
    fPanel.startModeChosen(TStartStopTimes::kStartAt);
    EXPECT_TRUE(fUnit->Times().StartArmed());
    EXPECT_EQ(fUnit->Display().StartRow.Mode, TStartStopTimes::kStartAt);
    const auto labels = fPanel.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* label) { return label->text() == TStartStopTimes::kStartAt; }));
}

TEST_F(ServerPanelBindingTest, AStartMomentInThePastIsQuestionedAndTheHeadlessAnswerGivesUpTheStart)
{
    fPanel.startModeChosen(TStartStopTimes::kStartAt);
    fPanel.startButtonClicked();
    EXPECT_EQ(fUnit->Display().StartRow.ButtonPicture, 2) << "editing";
    fPanel.startMomentEdited(fUnit->Times().Now().addSeconds(-600));
    fPanel.startButtonClicked();
    EXPECT_EQ(fUnit->Display().StartRow.Mode, TStartStopTimes::kDontStart);
    EXPECT_FALSE(fUnit->Times().StartArmed());
}

TEST_F(ServerPanelBindingTest, TheUnitsLinesReachTheStatusMemo)
{
    fUnit->WriteText(u"Automatic start executed."_s);
    const auto memos = fPanel.findChildren<QPlainTextEdit*>();
    EXPECT_TRUE(std::any_of(memos.begin(), memos.end(), [](const QPlainTextEdit* memo) {
        return memo->toPlainText().contains(u"Automatic start executed."_s);
    }));
}

} // namespace
