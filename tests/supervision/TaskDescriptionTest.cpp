// The task description pilots get for TASKINFO, from a flight plan file of our own making: each
// sentence with the values that decide it, rounded as the pilots read them.

#include "supervision/TaskDescription.h"

#include "NamedCase.h"
#include "TestSupport.h"
#include "core/ListBoxView.h"
#include "flightplans/TaskFile.h"
#include "flightplans/TaskList.h"
#include "settings/PendrelConfigFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// One case changes the common plan through Plan and then names whole lines that must appear. Facts
// that are present but left at their defaults mean something else than none: the database is used
// and does not know the task.
struct DescriptionCase
{
    const char* Name;
    std::function<void(TTaskFile&)> Plan;
    int Status;
    TCountdowns Countdowns;
    std::optional<TTaskDatabaseFacts> Facts; // none: the task database is not used
    QStringList Lines;                       // lines the description holds
    QString Absent = {};                     // a text it must not hold
};

// Countdowns hold the label, the join time and the race start time in that order. This one fills
// the join time and leaves the last empty.
TCountdowns Join(const QString& time)
{
    return {TCountdowns::kJoinLabel.toString(), time, {}};
}

// The counterpart of Join(): the time goes to the third place and the join time stays empty.
TCountdowns RaceStart(const QString& time)
{
    return {TCountdowns::kRaceStartLabel.toString(), {}, time};
}

// Sets only what the sentences of these tests need; the other fields keep the defaults of
// TTurnpoint.
TTurnpoint Point(const QString& name, double x, std::uint8_t sectorType, int width, int height, int altitude)
{
    TTurnpoint point;
    point.Name = name;
    point.PosX = x;
    point.SectorType = sectorType;
    point.Width = width;
    point.Height = height;
    point.Altitude = altitude;
    return point;
}

class TaskDescriptionTest : public ::testing::TestWithParam<DescriptionCase>
{
protected:
    // A plan in Slovenia from Lesce over Begunje (start) and Kranj (a window) back to Lesce: 49.4 km.
    QString Description()
    {
        TTaskFile plan;
        plan.Landscape = u"Slovenia"_s;
        // Lesce and Begunje share position 0, so the distance is 24700 m out to Kranj and the same
        // back: 49.4 km, told as 49km. For sector type 0 the width and height are told as lower
        // and upper limit, and a width of 0 reads as ground. For the window of type 1 the height
        // lies around the altitude: 1500 with 600 gives 1200m to 1800m.
        plan.Turnpoints = {Point(u"Lesce"_s, 0, 0, 0, 0, 0), Point(u"Begunje"_s, 0, 0, 0, 1000, 0),
                           Point(u"Kranj"_s, 24700, 1, 0, 600, 1500), Point(u"Lesce"_s, 0, 0, 3000, 500, 0)};
        plan.ThermalsActivity = 2;
        plan.ThermalsStrength = 2;
        plan.ThermalsWidth = 3;
        plan.ThermalsTemp = 20;
        plan.ThermalsDew = 10;
        plan.ThermalsInversionheight = 1500;
        // Comes after the common values and before saving, so a case can override them and its
        // change reaches the file.
        GetParam().Plan(plan);
        const QString path = QDir(fFolder.path()).filePath(u"Slovenia Tour.fpl"_s);
        // An EXPECT, because an ASSERT needs a function returning void. The plan is written to
        // disk since the task list is given a path; the file name without its ending becomes the
        // task's name in the text.
        EXPECT_TRUE(plan.Save(path)) << plan.SaveError().toStdString();
        TTaskList tasks(fBox, fConfig, 0);
        tasks.AddTask(u"Slovenia Tour.fpl"_s, path, -1, false, false);
        // A reference into the test parameter, so the pointer passed below stays valid during the
        // call. No facts become a null pointer.
        const auto& facts = GetParam().Facts;
        return TTaskDescription(tasks, 0).Text(GetParam().Status, GetParam().Countdowns,
                                               facts ? &*facts : nullptr);
    }

    QTemporaryDir fFolder;
    // Needs the path of the folder, which therefore has to be declared before it.
    TPendrelConfigFile fConfig{fFolder.path(), false};
    TMemoryListBox fBox;
};

// Lines are compared whole, not as parts. That is what makes the case of the unknown task tell:
// "Todays task is called Slovenia Tour." does not match the longer line that calls the task
// official.
TEST_P(TaskDescriptionTest, SaysWhatThePlanAndTheCountdownsDecide)
{
    const QString text = Description();
    const QStringList lines = text.split(u"\r\n"_s);
    for (const QString& line : GetParam().Lines) {
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n--- in ---\n" << text.toStdString();
    }
    // Every text contains the empty string, so a case without a forbidden text must skip this
    // check.
    if (!GetParam().Absent.isEmpty()) {
        EXPECT_FALSE(text.contains(GetParam().Absent)) << text.toStdString();
    }
}

const auto kAsIs = [](TTaskFile&) {};

// A regatta start adds the delay to the join time: 0:05:30 and 2 minutes give 7:30. Full minutes
// lose their seconds, so 0:02:00 reads "2 minutes", and less than a minute is told in seconds. At
// status 4 the sentence is gone even with a countdown. Thermal heights go to the nearest thousand
// with halves to the even one, so 1500 and 2500 both give 2000m.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskDescriptionTest,
    ::testing::Values(
        DescriptionCase{
            "LandscapeNameAndDistance",
            kAsIs,
            2,
            {},
            std::nullopt,
            {u"Welcome to the wonderful Slovenia."_s, u"Todays task is called Slovenia Tour."_s,
             u"According to the flightplan you have to fly through 1 waypoints over a distance of 49km."_s}},
        DescriptionCase{"EachTurnpointsSector",
                        kAsIs,
                        2,
                        {},
                        std::nullopt,
                        {u"The start at Begunje goes through a classic sector from ground up to 1000m"_s,
                         u"Waypoint 1 - Kranj - is a window between 1200m and 1800m"_s,
                         u"You will finish at Lesce which is a classic sector from 3000m up to 500m"_s}},
        DescriptionCase{"AKnownTaskWithItsBestResults",
                        kAsIs,
                        2,
                        {},
                        TTaskDatabaseFacts{true, u"SLO-7"_s, u"98.50"_s, u"97.25"_s},
                        {u"Todays task is called Slovenia Tour. and is a official Condor-Club Task."_s,
                         u"Best results for SLO-7:"_s, u"Offline = 98.50 and Online = 97.25"_s}},
        DescriptionCase{
            "AnUnknownTask", kAsIs, 2, {}, TTaskDatabaseFacts{}, {u"Todays task is called Slovenia Tour."_s}},
        DescriptionCase{"RegattaStartAfterJoinTimeAndDelay",
                        [](TTaskFile& p) { p.RaceStartDelay = 2; },
                        2,
                        Join(u"0:05:30"_s),
                        std::nullopt,
                        {u"The race will start with a regatta start in 7:30 minutes."_s}},
        DescriptionCase{"WholeMinutes",
                        kAsIs,
                        3,
                        Join(u"0:02:00"_s),
                        std::nullopt,
                        {u"The race will start with a regatta start in 2 minutes."_s}},
        DescriptionCase{"OpenStartWindowInSeconds",
                        [](TTaskFile& p) { p.StartTimeWindow = 10; },
                        3,
                        RaceStart(u"0:00:45"_s),
                        std::nullopt,
                        {u"The race will start in 45 seconds with a open start window for 10 minutes."_s}},
        DescriptionCase{
            "NoCountdownShown", kAsIs, 2, {u""_s, {}, {}}, std::nullopt, {}, u"The race will start"_s},
        DescriptionCase{"NotOnceTheRaceRuns",
                        kAsIs,
                        4,
                        RaceStart(u"0:00:45"_s),
                        std::nullopt,
                        {},
                        u"The race will start"_s},
        DescriptionCase{"NoWindButTurbulence",
                        [](TTaskFile& p) {
                            // Rounded to a tenth this is 0.0, so it counts as no wind although the
                            // value is not zero.
                            p.WindSpeed = 0.04;
                            p.WindTurbulence = 2;
                        },
                        2,
                        {},
                        std::nullopt,
                        {u"No wind expected but there are moderate turbulences."_s}},
        DescriptionCase{"WindRoundedToATenth",
                        [](TTaskFile& p) {
                            // Rounded to a tenth first, this is 5.0 and gives 18 km/h when
                            // multiplied by 3.6; the raw value would give 17.856.
                            p.WindSpeed = 4.96;
                            p.WindDirection = 270;
                        },
                        2,
                        {},
                        std::nullopt,
                        {u"Wind from W with 18 km/h."_s}},
        DescriptionCase{
            "SmallCloudsAndThermalsToTheRoundedThousand",
            kAsIs,
            2,
            {},
            std::nullopt,
            {u"Only small clouds expected today. The moderate and wide thermals could go up to 2000m."_s}},
        DescriptionCase{
            "GoodCumulusAndAHalfRoundedToEven",
            [](TTaskFile& p) { p.ThermalsInversionheight = 2500; },
            2,
            {},
            std::nullopt,
            {u"Some good cumulus clouds expected today. The moderate and wide thermals could go up to 2000m."_s}},
        DescriptionCase{"NoCloudsNoThermalsAndCloudFlyingPenalised",
                        [](TTaskFile& p) {
                            // The strength and width of the common plan stay set, yet no thermals
                            // are described once the activity is 0.
                            p.ThermalsActivity = 0;
                            p.ThermalsInversionheight = 1260;
                            // The warning depends on the clouds as well: without any it starts
                            // with "If you find a cloud", while under cumulus the last case
                            // expects the shorter wording.
                            p.PenaltyCloudFlying = 1;
                        },
                        2,
                        {},
                        std::nullopt,
                        {u"No clouds expected today. There is no expected thermal activity today."_s,
                         u"If you find a cloud be carefull - cloud flying is not allowed here."_s}},
        DescriptionCase{"CloudFlyingPenalisedUnderCumulus",
                        [](TTaskFile& p) { p.PenaltyCloudFlying = 1; },
                        2,
                        {},
                        std::nullopt,
                        {u"Be carefull. Cloud flying is not allowed here."_s}}),
    CaseName<DescriptionCase>);

} // namespace
