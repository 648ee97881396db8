/*
 * Checks how TTaskFile loads, saves, copies, backs up and restores flight plans. Constructing an
 * object with a file name or calling SetFilename loads at once, so the tests prepare the file
 * first, then inspect the members, and often save and read again. Much of it rests on one rule: a
 * save touches just the lines whose values changed and leaves the rest of the file byte for byte.
 * Helpers build damaged variants of a plan, filter out the keys a save may write, and compare two
 * objects. Fixtures are copied into a temporary folder before a test writes to them.
 */
#include "flightplans/TaskFile.h"

#include "IniEntries.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

// GoogleTest creates a new object for each test, so each one starts with an empty folder that is
// removed at its end.
class TaskFileTest : public ::testing::Test
{
protected:
    // A copy of a fixture in the test's own folder, so the test may change it.
    QString copyOf(const QString& fixture, const QString& name = {})
    {
        // Without a name the copy keeps the fixture's base name and loses its subfolder:
        // real/x.fpl becomes x.fpl. A second copy of the same fixture overwrites the first, with
        // any changes made to it.
        const QString target = fTemp.filePath(name.isEmpty() ? QFileInfo(fixture).fileName() : name);
        writeBytes(target, readBytes(fixture));
        return target;
    }
    QString flightplan(const QString& name) { return copyOf(testDataPath(u"flightplans/"_s + name)); }
    QString path(const QString& name) const { return fTemp.filePath(name); }

    QTemporaryDir fTemp;
};

// The keys a save writes; every other line of a flight plan must survive a load and save as it was.
bool isWrittenKey(const QString& section, const QString& key)
{
    // Built once and looked up by the section name in lower case, while keys are matched whole and
    // with their case. TPPosX2 is a written key, TPPosX without a number is not. A key that the
    // program starts to save must be added here, or untouchedLines reports its change as damage.
    static const QHash<QString, QRegularExpression> written = {
        {u"version"_s, QRegularExpression(u"^Condor version$"_s)},
        {u"task"_s,
         QRegularExpression(u"^(TaskVersion|TaskID|TaskName|Landscape|Count|PZCount|"
                            "TP(Name|PosX|PosY|PosZ|Airport|SectorType|Radius|Angle|Altitude|Width|"
                            "Height|Azimuth)\\d+|PZ(Pos[0-3][XY]|Base|Top|PenaltyTimeFactor)\\d+)$"_s)},
        {u"weather"_s,
         QRegularExpression(u"^(WindDir|WindSpeed|WindDirVariation|WindSpeedVariation|WindTurbulence|"
                            "ThermalsTemp|ThermalsTempVariation|ThermalsDew|ThermalsStrength|"
                            "ThermalsStrengthVariation|ThermalsInversionheight|ThermalsWidth|"
                            "ThermalsWidthVariation|ThermalsActivity|ThermalsTurbulence|Pressure|"
                            "WeatherPreset|RandomizeWeatherOnEachFlight)$"_s)},
        {u"plane"_s, QRegularExpression(u"^(Class|Name|Skin|Water|CGBias)$"_s)},
        {u"gameoptions"_s,
         QRegularExpression(
             u"^(StartTime|StartTimeWindow|RaceStartDelay|TaskDate|IconsVisibleRange|ThermalHelpersRange|"
             "TurnpointHelpersRange|Allow(PDA|RealtimeScoring|ExternalView|PadlockView|Smoke|PlaneRecovery|"
             "HeightRecovery|MidairCollisionRecovery)|Penalty(CloudFlying|PlaneRecovery|HeightRecovery|"
             "WrongWindowEnterance|WindowCollision|PenaltyZoneEnterance|LostKnuckle|ThermalHelpers)|RandSeed|"
             "StartType|StartHeight|MaxTowplanes|TailHunting|TailKnucklesNum|TailKnucklesSize|"
             "TailKnucklesDensity|MaxTeams|AcroFlight)$"_s)},
        {u"description"_s, QRegularExpression(u"^Text$"_s)},
    };
    // A section without an entry, such as WeatherZone0, has no written keys, so all its lines
    // count as untouched.
    const auto pattern = written.constFind(section.toLower());
    return pattern != written.cend() && pattern->match(key).hasMatch();
}

// The lines of a file that a save must leave alone, in order, byte for byte.
QList<QByteArray> untouchedLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    QString section;
    for (QByteArray line : bytes.split('\n')) {
        // The carriage return goes, so the comparison does not see whether a line ended in CRLF or
        // LF.
        line.chop(line.endsWith('\r') ? 1 : 0);
        const QString text = QString::fromLatin1(line).trimmed();
        if (text.startsWith(u'[')) {
            // For "[Task]" the bracket is at index 5, so four characters are taken from index 1.
            // The header itself is still added to the result below.
            section = text.mid(1, text.indexOf(u']') - 1);
        } else if (const auto equals = text.indexOf(u'='); equals > 0) {
            // Lines with no key before an equals sign never get here and are kept, as are keys the
            // program does not write.
            if (isWrittenKey(section, text.left(equals).trimmed())) {
                continue;
            }
        }
        lines << line;
    }
    // Splitting text that ends in a line feed leaves an empty last element; blank lines at the end
    // are therefore not compared.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

void expectSameValues(const TTaskFile& a, const TTaskFile& b)
{
    // A selection from each part of the task, not the full set that expectEveryValue compares.
    // File name and checksum are left out, since callers compare objects that may stand on
    // different files.
    EXPECT_EQ(a.CondorVersion, b.CondorVersion);
    EXPECT_EQ(a.TaskName, b.TaskName);
    EXPECT_EQ(a.Landscape, b.Landscape);
    EXPECT_EQ(a.Turnpoints, b.Turnpoints);
    EXPECT_EQ(a.PenaltyZones, b.PenaltyZones);
    EXPECT_EQ(a.WindDirection, b.WindDirection);
    EXPECT_EQ(a.ThermalsInversionheight, b.ThermalsInversionheight);
    EXPECT_EQ(a.PlaneName, b.PlaneName);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.StartTimeWindow, b.StartTimeWindow);
    EXPECT_EQ(a.RaceStartDelay, b.RaceStartDelay);
    EXPECT_EQ(a.AllowPDA, b.AllowPDA);
    EXPECT_EQ(a.AcroFlight, b.AcroFlight);
    EXPECT_EQ(a.Description, b.Description);
}

// The values of the flight plan written by hand with every key (every_key.fpl), set here by hand.
TTaskFile everyKeyValues(const QString& fileName)
{
    // On an existing file the object first holds what was loaded, and the assignments below
    // replace it; on a new path it starts cleared. A member added to the format has to be set here
    // as well as in every_key.fpl.
    TTaskFile t(fileName);
    t.CondorVersion = u"1500"_s;
    t.TaskVersion = u"3"_s;
    t.TaskID = u"4242"_s;
    t.TaskName = u"Every key"_s;
    t.Landscape = u"AA3"_s;
    // The numbers within a turnpoint differ from one another, as do those of the penalty zone, so
    // two keys read into each other's place show up.
    t.Turnpoints = {{u"Home"_s, 1000.5, 2000.25, 300.75, true, 1, 3000, 90, 1500, 11, 22, 45.5},
                    {u"Finish"_s, 4000.5, 6000.25, 400.75, false, 2, 500, 180, 900, 33, 44, 135.25}};
    t.PenaltyZones = {{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 100, 2000, 7}};
    t.WindDirection = 270.5;
    t.WindSpeed = 4.5;
    t.WindDirVariation = 1;
    t.WindSpeedVariation = 2;
    t.WindTurbulence = 3;
    t.ThermalsTemp = 24.25;
    t.ThermalsTempVariation = 4;
    t.ThermalsDew = 8.5;
    t.ThermalsStrength = 2;
    t.ThermalsStrengthVariation = 3;
    t.ThermalsInversionheight = 2400.5;
    t.ThermalsWidth = 1;
    t.ThermalsWidthVariation = 4;
    t.ThermalsActivity = 3;
    t.ThermalsTurbulence = 2;
    t.Pressure = 1013.25;
    t.WeatherPreset = 5;
    t.RandomizeWeatherOnEachFlight = true;
    t.PlaneClass = u"Standard"_s;
    t.PlaneName = u"Discus"_s;
    t.PlaneSkin = u"Red"_s;
    t.PlaneWater = 50;
    t.PlaneCGBias = -2;
    // TDateTime counts in days: 14 * 60 + 15 = 855 minutes, divided by 1440, is 0.59375 of a day,
    // or 14:15.
    t.StartTime = TDateTime((14 * 60 + 15) / 1440.0);
    t.StartTimeWindow = 30;
    t.RaceStartDelay = 15;
    t.TaskDate = 45464;
    t.IconsVisibleRange = 20;
    t.ThermalHelpersRange = 5;
    t.TurnpointHelpersRange = 6;
    // A file without these two keys loads them as true, so false here proves that the keys were
    // really read.
    t.AllowPDA = false;
    t.AllowRealtimeScoring = false;
    t.AllowExternalView = t.AllowPadlockView = t.AllowSmoke = t.AllowPlaneRecovery = true;
    t.AllowHeightRecovery = t.AllowMidairCollisionRecovery = true;
    // The penalties run from 101 to 108 so that no two are alike and a swapped pair is noticed.
    t.PenaltyCloudFlying = 101;
    t.PenaltyPlaneRecovery = 102;
    t.PenaltyHeightRecovery = 103;
    t.PenaltyWrongWindowEnterance = 104;
    t.PenaltyWindowCollision = 105;
    t.PenaltyPenaltyZoneEnterance = 106;
    t.PenaltyLostKnuckle = 107;
    t.PenaltyThermalHelpers = 108;
    t.RandSeed = 4711;
    t.StartType = 1;
    t.StartHeight = 1200;
    t.MaxTowplanes = 4;
    t.TailHunting = true;
    t.TailKnucklesNum = 9;
    t.TailKnucklesSize = 8;
    t.TailKnucklesDensity = 7;
    t.MaxTeams = 6;
    t.AcroFlight = true;
    t.Description = u"Every key of the file"_s;
    return t;
}

void expectEveryValue(const TTaskFile& a, const TTaskFile& b)
{
    // Each lambda ties members into a tuple of references, which compares them one by one without
    // copying. The grouping lets a failure name the part of the task that differs. A new member
    // must be added to one of the groups, or it is not compared.
    const auto identity = [](const TTaskFile& t) {
        return std::tie(t.CondorVersion, t.TaskVersion, t.TaskID, t.TaskName, t.Landscape, t.Turnpoints,
                        t.PenaltyZones, t.Description);
    };
    const auto weather = [](const TTaskFile& t) {
        return std::tie(t.WindDirection, t.WindSpeed, t.WindDirVariation, t.WindSpeedVariation,
                        t.WindTurbulence, t.ThermalsTemp, t.ThermalsTempVariation, t.ThermalsDew,
                        t.ThermalsStrength, t.ThermalsStrengthVariation, t.ThermalsInversionheight,
                        t.ThermalsWidth, t.ThermalsWidthVariation, t.ThermalsActivity, t.ThermalsTurbulence,
                        t.Pressure, t.WeatherPreset, t.RandomizeWeatherOnEachFlight);
    };
    const auto plane = [](const TTaskFile& t) {
        return std::tie(t.PlaneClass, t.PlaneName, t.PlaneSkin, t.PlaneWater, t.PlaneCGBias);
    };
    const auto options = [](const TTaskFile& t) {
        return std::tie(t.StartTime, t.StartTimeWindow, t.RaceStartDelay, t.TaskDate, t.IconsVisibleRange,
                        t.ThermalHelpersRange, t.TurnpointHelpersRange, t.AllowPDA, t.AllowRealtimeScoring,
                        t.AllowExternalView, t.AllowPadlockView, t.AllowSmoke, t.AllowPlaneRecovery,
                        t.AllowHeightRecovery, t.AllowMidairCollisionRecovery);
    };
    const auto rules = [](const TTaskFile& t) {
        return std::tie(t.PenaltyCloudFlying, t.PenaltyPlaneRecovery, t.PenaltyHeightRecovery,
                        t.PenaltyWrongWindowEnterance, t.PenaltyWindowCollision,
                        t.PenaltyPenaltyZoneEnterance, t.PenaltyLostKnuckle, t.PenaltyThermalHelpers,
                        t.RandSeed, t.StartType, t.StartHeight, t.MaxTowplanes, t.TailHunting,
                        t.TailKnucklesNum, t.TailKnucklesSize, t.TailKnucklesDensity, t.MaxTeams,
                        t.AcroFlight);
    };
    EXPECT_EQ(identity(a), identity(b));
    EXPECT_EQ(weather(a), weather(b));
    EXPECT_EQ(plane(a), plane(b));
    EXPECT_EQ(options(a), options(b));
    EXPECT_EQ(rules(a), rules(b));
}

} // namespace

TEST_F(TaskFileTest, ReadsARaceTask)
{
    const TTaskFile task(flightplan(u"race_task.fpl"_s));

    EXPECT_EQ(task.CondorVersion, u"1500"_s);
    EXPECT_EQ(task.TaskVersion, u"2"_s);
    EXPECT_EQ(task.TaskID, u"7105"_s);
    EXPECT_EQ(task.TaskName, u"Hills race"_s);
    EXPECT_EQ(task.Landscape, u"Slovenia2"_s);
    // ASSERT, because the checks below index up to turnpoint 4.
    ASSERT_EQ(task.TurnpointCount(), 5);
    EXPECT_EQ(task.Turnpoints[2].Name, u"Berghütte Süd"_s); // 8-bit code page
    EXPECT_EQ(task.Turnpoints[0].IsAirport, true);
    EXPECT_EQ(task.Turnpoints[4].PosX, 82803);
    EXPECT_EQ(task.Turnpoints[4].Width, 700);
    EXPECT_EQ(task.PenaltyZoneCount(), 0);
    // Legs 5000 + 12000 + 13005 m; 3000.5 rounds to the even 3000. The 14 km from the airfield
    // to the start do not count.
    EXPECT_DOUBLE_EQ(task.TotalDistance(), 30.00);
    // Pins the checksum of this fixture: changing the text of race_task.fpl or the way the
    // checksum is built fails here.
    EXPECT_EQ(task.CRC(), u"83dcbc6f926a878f843218df483f4ebc"_s);

    EXPECT_EQ(task.WindDirection, 270);
    EXPECT_EQ(task.WindSpeed, 4.5);
    EXPECT_EQ(task.ThermalsTemp, 24.25);
    EXPECT_EQ(task.Pressure, 1013.25);
    EXPECT_EQ(task.PlaneClass, u"Standard"_s);
    EXPECT_EQ(task.PlaneName, u"Discus"_s);
    EXPECT_EQ(task.PlaneWater, 50);
    EXPECT_EQ(task.StartTime.time(), QTime(13, 30));
    // The file stores hours and the member holds minutes: 0.25 becomes 15.
    EXPECT_EQ(task.StartTimeWindow, 15);
    // Stored as 0.08333333 hours, which is 4.9999998 minutes; the value has to be rounded, as
    // cutting it off would give 4.
    EXPECT_EQ(task.RaceStartDelay, 5);
    EXPECT_EQ(task.TaskDate, 45464);
    EXPECT_TRUE(task.AllowMidairCollisionRecovery);
    EXPECT_FALSE(task.AllowPadlockView);
    EXPECT_EQ(task.PenaltyPenaltyZoneEnterance, 120);
    EXPECT_EQ(task.RandSeed, 4711);
    EXPECT_FALSE(task.AcroFlight);
    EXPECT_EQ(task.Description, u"Three legs over the hills"_s);
}

// The fixture is written by hand, every section and key spelled as the planner writes them: a key
// renamed in the program shows both when the fixture is read and when the same values are saved.
TEST_F(TaskFileTest, AFileWrittenByHandWithEveryKeyLoadsAndIsSavedAlike)
{
    const QString fixture = testDataPath(u"flightplans/every_key.fpl"_s);
    // The first half checks reading alone, against values that were typed in.
    expectEveryValue(TTaskFile(fixture), everyKeyValues(fixture));

    // The second half checks writing alone: this path does not exist yet, so no line of the
    // fixture can be carried over into the saved file.
    TTaskFile fresh = everyKeyValues(path(u"fresh.fpl"_s));
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(iniEntries(path(u"fresh.fpl"_s)), iniEntries(fixture));
}

TEST_F(TaskFileTest, APlainCylinderStoredAsA50MetreWindowReachesUpTo5000Metres)
{
    const TTaskFile task(flightplan(u"race_task.fpl"_s));

    // The file holds 50 by 50 m for this turnpoint. With sector type 0 that is read as width 0 and
    // height 5000, while turnpoint 3, of type 1, keeps its 50 by 50.
    EXPECT_EQ(task.Turnpoints[2].SectorType, 0);
    EXPECT_EQ(task.Turnpoints[2].Width, 0);
    EXPECT_EQ(task.Turnpoints[2].Height, 5000);
    EXPECT_EQ(task.Turnpoints[3].SectorType, 1); // another sector type stays as stored
    EXPECT_EQ(task.Turnpoints[3].Width, 50);
    EXPECT_EQ(task.Turnpoints[3].Height, 50);
}

TEST_F(TaskFileTest, ReadsPenaltyZones)
{
    const TTaskFile task(flightplan(u"penalty_zones.fpl"_s));

    ASSERT_EQ(task.PenaltyZoneCount(), 2);
    const TPenaltyZone first{100.5, 200, 300, 200, 300, 400, 100.5, 400, 0, 1500, 2};
    // Negative corners check that the sign survives reading.
    const TPenaltyZone second{-500, -600, -400, -600, -400, -500, -500, -500, 1000, 3000, 5};
    EXPECT_EQ(task.PenaltyZones[0], first);
    EXPECT_EQ(task.PenaltyZones[1], second);
    EXPECT_DOUBLE_EQ(task.TotalDistance(), 2.00);
    EXPECT_EQ(task.CRC(), u"ae96500913af42debc766be6b0a42ff3"_s);
}

TEST_F(TaskFileTest, MissingKeysTakeTheirDefaults)
{
    // A file that exists but lacks keys has its own set of defaults, such as a start at 10:00 and
    // a window of 15 minutes.
    const TTaskFile task(flightplan(u"legacy_without_acroflight.fpl"_s));

    EXPECT_FALSE(task.AcroFlight); // a cleared object says true, a file without the key false
    EXPECT_TRUE(task.AllowPDA);
    EXPECT_TRUE(task.AllowRealtimeScoring);
    EXPECT_FALSE(task.AllowSmoke);
    EXPECT_TRUE(task.AllowExternalView);
    EXPECT_EQ(task.StartTime.time(), QTime(10, 0));
    EXPECT_EQ(task.StartTimeWindow, 15);
    EXPECT_EQ(task.RaceStartDelay, 5);
    EXPECT_TRUE(task.TaskName.isEmpty());
    EXPECT_EQ(task.WindSpeed, 0);
    EXPECT_TRUE(task.Description.isEmpty());
    EXPECT_EQ(task.TurnpointCount(), 2);
    // Two turnpoints make a single leg, the one from the airfield, which does not count.
    EXPECT_DOUBLE_EQ(task.TotalDistance(), 0);
}

TEST_F(TaskFileTest, AFileThatDoesNotExistLoadsAsAClearedObject)
{
    const TTaskFile task(path(u"missing.fpl"_s));

    EXPECT_EQ(task.Filename(), path(u"missing.fpl"_s));
    // This and the next value are the reverse of what an existing file without the keys gives, so
    // the defaults of clearing and of loading must stay separate.
    EXPECT_TRUE(task.AcroFlight);
    EXPECT_FALSE(task.AllowPDA);
    EXPECT_EQ(task.TurnpointCount(), 0);
    // An empty checksum marks a missing file; a file that exists but is empty still gets one of 32
    // characters.
    EXPECT_TRUE(task.CRC().isEmpty());
    EXPECT_EQ(task.TotalDistance(), 0);
    EXPECT_FALSE(QFileInfo::exists(path(u"missing.fpl"_s)));
}

TEST_F(TaskFileTest, ReloadingAnotherFileForgetsTheFirst)
{
    TTaskFile task(flightplan(u"race_task.fpl"_s));
    // SetFilename loads right away and must clear first: the new file has no TaskName or
    // Description, and the old texts would otherwise remain.
    task.SetFilename(flightplan(u"legacy_without_acroflight.fpl"_s));

    EXPECT_EQ(task.TurnpointCount(), 2);
    EXPECT_TRUE(task.TaskName.isEmpty());
    EXPECT_TRUE(task.Description.isEmpty());
    EXPECT_EQ(task.WindDirection, 0);
}

TEST_F(TaskFileTest, TheChecksumIgnoresLineEndingsAndTrailingBlankLines)
{
    const QByteArray text = "[Version]\r\nCondor version=1500\r\n\r\n[Task]\r\nCount=0\r\n";
    writeBytes(path(u"a.fpl"_s), text);
    // The second of the added lines holds blanks, so trimming line ends alone would not be enough
    // to give the same checksum.
    writeBytes(path(u"b.fpl"_s), text + "\r\n\r\n  \r\n");
    writeBytes(path(u"c.fpl"_s), QByteArray(text).replace("\r\n", "\n"));
    // One changed digit in a value must give another checksum.
    writeBytes(path(u"d.fpl"_s), QByteArray(text).replace("1500", "1501"));

    const QString crc = TTaskFile(path(u"a.fpl"_s)).CRC();
    EXPECT_EQ(crc.size(), 32);
    EXPECT_EQ(TTaskFile(path(u"b.fpl"_s)).CRC(), crc);
    EXPECT_EQ(TTaskFile(path(u"c.fpl"_s)).CRC(), crc);
    EXPECT_NE(TTaskFile(path(u"d.fpl"_s)).CRC(), crc);
}

TEST_F(TaskFileTest, EveryKindOfLineEndReadsTheSameTask)
{
    const QByteArray crLf = readBytes(flightplan(u"race_task.fpl"_s));
    // With LF in the fixture the replacements below would find nothing, and the cases would all
    // test the same bytes.
    ASSERT_TRUE(crLf.contains("\r\n"));
    const TTaskFile original(flightplan(u"race_task.fpl"_s));
    // Mixed turns the line end before Count into a lone CR and the one before each TPName into LF;
    // the others stay CRLF, so one file holds all three kinds.
    const std::pair<const char*, QByteArray> cases[] = {
        {"LoneCr", QByteArray(crLf).replace("\r\n", "\r")},
        {"Lf", QByteArray(crLf).replace("\r\n", "\n")},
        {"Mixed", QByteArray(crLf).replace("\r\nCount=", "\rCount=").replace("\r\nTPName", "\nTPName")},
    };
    for (const auto& [name, bytes] : cases) {
        const QString fileName = path(QString::fromLatin1(name) + u".fpl"_s);
        writeBytes(fileName, bytes);
        const TTaskFile task(fileName);
        EXPECT_EQ(task.TurnpointCount(), original.TurnpointCount()) << name;
        EXPECT_EQ(task.Turnpoints, original.Turnpoints) << name;
        EXPECT_DOUBLE_EQ(task.TotalDistance(), original.TotalDistance()) << name;
        EXPECT_EQ(task.Description, original.Description) << name;
        EXPECT_EQ(task.CRC(), original.CRC()) << name;
    }

    // A save writes the same task, with the file's own line ends.
    const QString crLfFile = flightplan(u"race_task.fpl"_s);
    ASSERT_TRUE(TTaskFile(crLfFile).Save());
    ASSERT_TRUE(TTaskFile(path(u"LoneCr.fpl"_s)).Save());
    // The saved CRLF file is the model: with its line ends converted it must equal the saved
    // LoneCr file. A save that wrote even one line with CRLF into it would fail.
    EXPECT_EQ(readBytes(path(u"LoneCr.fpl"_s)), readBytes(crLfFile).replace("\r\n", "\r"));
}

TEST_F(TaskFileTest, SavingChangesOnlyTheLinesOfChangedValues)
{
    const QString fileName = flightplan(u"race_task.fpl"_s);
    const QByteArray before = readBytes(fileName);
    TTaskFile task(fileName);
    // 20 minutes are 20 / 60 hours, written below with fifteen decimals as 0.333333333333333.
    task.StartTimeWindow = 20;
    task.Description = u"New text"_s;

    ASSERT_TRUE(task.Save());

    // Built from the original bytes with just two texts replaced, so any other line that the save
    // rewrites makes the comparison fail.
    QByteArray expected = before;
    expected.replace("StartTimeWindow=0.25\r\n", "StartTimeWindow=0.333333333333333\r\n");
    expected.replace("Text=Three legs over the hills", "Text=New text");
    // Unchanged values keep their own text: the race start delay of 0.08333333 hours and the type-0
    // sector of 50 by 50 m, which the program reads as 5 minutes and as 0 by 5000 m.
    EXPECT_EQ(readBytes(fileName), expected);
}

TEST_F(TaskFileTest, AValueTheServerProgramCannotTakeIsRefusedNotChanged)
{
    const QString fileName = flightplan(u"race_task.fpl"_s);
    const QByteArray before = readBytes(fileName);
    TTaskFile task(fileName);
    // Neither the arrow nor the Omega can be stored in the file, so the save is refused as a
    // whole. No substitute character is written, the file keeps its bytes, and SaveError gives the
    // reason.
    task.Description = u"Three legs \u2192 \u03A9"_s;

    EXPECT_FALSE(task.Save());

    EXPECT_EQ(readBytes(fileName), before);
    EXPECT_TRUE(task.SaveError().contains(u"cannot take"_s)) << task.SaveError().toStdString();
}

TEST_F(TaskFileTest, TimesSurviveASave)
{
    const QString fileName = flightplan(u"race_task.fpl"_s);
    TTaskFile task(fileName);
    ASSERT_TRUE(task.Save());
    // Read from disk again, so the checks see what the save left in the file and not what the
    // first object still holds.
    TTaskFile reread(fileName);

    EXPECT_EQ(reread.StartTime.time(), QTime(13, 30));
    EXPECT_EQ(reread.RaceStartDelay, 5);
    // The line ends around the text make sure that this is the complete line, not the tail of a
    // longer key or the start of a longer number.
    EXPECT_TRUE(readBytes(fileName).contains("\r\nStartTime=13.5\r\n"));
}

TEST_F(TaskFileTest, SavingANewTaskWritesEveryKey)
{
    TTaskFile task(path(u"new.fpl"_s));
    task.CondorVersion = u"1500"_s;
    task.Landscape = u"AA3"_s;
    // Turnpoint 0 stays at the origin as the airfield. The leg of 1000 m to turnpoint 1 is
    // dropped, and the one from (1000, 0) to (1000, 2000) gives the 2.00 km expected at the end.
    task.Turnpoints.resize(3);
    task.Turnpoints[1].PosX = 1000;
    task.Turnpoints[2].PosX = 1000;
    task.Turnpoints[2].PosY = 2000;
    task.PenaltyZones.push_back(TPenaltyZone{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    task.StartTime = TDateTime((14 * 60 + 15) / 1440.0);
    task.StartTimeWindow = 30;

    ASSERT_TRUE(task.Save());
    const QByteArray bytes = readBytes(path(u"new.fpl"_s));
    // Fixes the order of sections and keys in a new file. Landscape follows [Task] directly
    // because the task's version, ID and name are empty here.
    EXPECT_TRUE(
        bytes.startsWith("[Version]\r\nCondor version=1500\r\n\r\n[Task]\r\nLandscape=AA3\r\nCount=3\r\n"));
    EXPECT_FALSE(bytes.contains("TaskName=")); // empty identities are not written
    // Times are written in hours: 14:15 as 14.25 and 30 minutes as 0.5.
    EXPECT_TRUE(bytes.contains("\r\nStartTime=14.25\r\nStartTimeWindow=0.5\r\n"));

    const TTaskFile reread(path(u"new.fpl"_s));
    expectSameValues(reread, task);
    EXPECT_DOUBLE_EQ(reread.TotalDistance(), 2.00);
}

TEST_F(TaskFileTest, EmptyIdentitiesLeaveThePlannersValues)
{
    const QString fileName = flightplan(u"race_task.fpl"_s);
    TTaskFile task(fileName);
    // An empty identity is skipped on saving, so the old line stays in the file. Clearing the
    // member therefore does not remove the name: the object holds an empty text while the file
    // keeps "Hills race".
    task.TaskName.clear();
    task.TaskID.clear();
    ASSERT_TRUE(task.Save());

    const TTaskFile reread(fileName);
    EXPECT_EQ(reread.TaskName, u"Hills race"_s);
    EXPECT_EQ(reread.TaskID, u"7105"_s);
}

TEST_F(TaskFileTest, SavingUnderANewNameKeepsWhatTheProgramDoesNotKnow)
{
    TTaskFile task(flightplan(u"race_task.fpl"_s));
    task.RaceStartDelay = 10;

    // Saving under a name moves the object to that file. Lines the program does not know must
    // still come from the plan it was loaded from, which stays on disk and serves as the reference
    // below.
    ASSERT_TRUE(task.Save(path(u"copy.fpl"_s)));

    EXPECT_EQ(task.Filename(), path(u"copy.fpl"_s));
    const QByteArray copy = readBytes(path(u"copy.fpl"_s));
    EXPECT_EQ(untouchedLines(copy), untouchedLines(readBytes(path(u"race_task.fpl"_s))));
    // This zone says 180 although the task reads a wind direction of 270 from this plan, so the
    // zone is not the source here and must be carried over as it stands.
    EXPECT_TRUE(copy.contains("[WeatherZone0]\r\nName=Base\r\nWindDir=180\r\n"));
    EXPECT_EQ(TTaskFile(path(u"copy.fpl"_s)).RaceStartDelay, 10);
}

TEST_F(TaskFileTest, SavingIntoAFolderThatDoesNotExistFails)
{
    TTaskFile task(flightplan(u"race_task.fpl"_s));
    // A save does not create folders; it reports failure and leaves the disk as it was.
    EXPECT_FALSE(task.Save(path(u"nowhere/task.fpl"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"nowhere"_s)));
}

TEST_F(TaskFileTest, AssignCopiesEverythingAndSharesNothing)
{
    const TTaskFile source(flightplan(u"penalty_zones.fpl"_s));
    TTaskFile copy(flightplan(u"race_task.fpl"_s));
    copy.Assign(source);

    expectSameValues(copy, source);
    // The file name is copied too, so a later Save() without a name on the copy would go to the
    // source's file.
    EXPECT_EQ(copy.Filename(), source.Filename());
    EXPECT_EQ(copy.CRC(), source.CRC());
    // Changing a turnpoint and clearing the zones of the copy shows that the lists are separate:
    // the source keeps "Start" and its two zones.
    copy.Turnpoints[1].Name = u"Changed"_s;
    copy.PenaltyZones.clear();
    EXPECT_EQ(source.Turnpoints[1].Name, u"Start"_s);
    EXPECT_EQ(source.PenaltyZoneCount(), 2);
}

TEST_F(TaskFileTest, TheBackupFileTakesTheExtensionBackup)
{
    // What follows the last dot of the file name is replaced, in either case, and "race.day.1"
    // keeps its inner dots. Both kinds of slash end a folder name, so the dot in "tasks.v2" or
    // "Flight.Plans" is not taken for an extension.
    const std::pair<QString, QString> cases[] = {
        {u"/tasks/race.fpl"_s, u"/tasks/race.backup"_s},
        {u"/tasks/race.day.1.fpl"_s, u"/tasks/race.day.1.backup"_s},
        {u"/tasks.v2/race"_s, u"/tasks.v2/race.backup"_s},
        {u"C:\\Condor\\Flight.Plans\\race.FPL"_s, u"C:\\Condor\\Flight.Plans\\race.backup"_s},
    };
    for (const auto& [fileName, backup] : cases) {
        TTaskFile task(fileName);
        EXPECT_EQ(task.BackupFileName(), backup);
    }
}

TEST_F(TaskFileTest, TheFirstBackupSurvivesLaterOnesAndIsRestored)
{
    const QString fileName = flightplan(u"race_task.fpl"_s);
    const QByteArray original = readBytes(fileName);
    TTaskFile task(fileName);
    ASSERT_TRUE(task.Backup());
    // A repeated backup reports success but does not copy again. That matters after the save
    // below, when a new copy would replace the original with the changed plan.
    ASSERT_TRUE(task.Backup());
    EXPECT_TRUE(task.IsBackuped());

    task.RaceStartDelay = 15;
    ASSERT_TRUE(task.Save());
    ASSERT_TRUE(task.Backup());
    EXPECT_EQ(readBytes(path(u"race_task.backup"_s)), original);

    // Restoring copies the backup over the plan and leaves the backup in place; removing it is a
    // separate call.
    ASSERT_TRUE(task.Restore());
    EXPECT_EQ(readBytes(fileName), original);
    EXPECT_TRUE(QFileInfo::exists(path(u"race_task.backup"_s))); // kept until cleared
    task.ClearBackupFile();
    EXPECT_FALSE(QFileInfo::exists(path(u"race_task.backup"_s)));
}

TEST_F(TaskFileTest, RestoreNeedsABackupOfThisLoad)
{
    const QString fileName = flightplan(u"race_task.fpl"_s);
    // The stray backup carries version 1, so putting it back by mistake would show in the last
    // check of this part.
    writeBytes(path(u"race_task.backup"_s), "[Version]\r\nCondor version=1\r\n");
    TTaskFile task(fileName);

    // Whether there is a backup depends on a Backup() call of this object, not on a file with the
    // right name.
    EXPECT_FALSE(task.IsBackuped());
    EXPECT_FALSE(task.Restore()); // a stray backup file is not put back
    EXPECT_EQ(TTaskFile(fileName).CondorVersion, u"1500"_s);

    TTaskFile missing(path(u"missing.fpl"_s));
    // There is nothing to copy for a missing plan, so the call fails and leaves no empty backup
    // file behind.
    EXPECT_FALSE(missing.Backup());
    EXPECT_FALSE(QFileInfo::exists(path(u"missing.backup"_s)));
    EXPECT_FALSE(missing.Restore());
}

TEST_F(TaskFileTest, ACountBeyondTheFileAndACutOffLineLoadWhatIsThere)
{
    const QString fileName = flightplan(u"truncated.fpl"_s);
    const QByteArray before = readBytes(fileName);
    const TTaskFile task(fileName);

    ASSERT_EQ(task.TurnpointCount(), 3); // Count says 5; turnpoint 2 is cut off after TPPosY2
    EXPECT_EQ(task.Turnpoints[2].Name, u"Cut Here"_s);
    EXPECT_EQ(task.Turnpoints[2].PosY, 40);
    EXPECT_EQ(task.Turnpoints[2].Radius, 0);
    // Turnpoint 2 counts although some of its keys are gone: its leg rounds to four steps of 10 m,
    // 0.04 km.
    EXPECT_DOUBLE_EQ(task.TotalDistance(), 0.04);
    // The file ends before the game options, so the defaults for missing keys apply.
    EXPECT_EQ(task.StartTime.time(), QTime(10, 0));
    EXPECT_TRUE(task.AllowPDA);
    EXPECT_EQ(readBytes(fileName), before); // loading never writes
}

TEST_F(TaskFileTest, ValuesThatAreNoNumbersTakeTheRulesOfTheFile)
{
    const QString fileName = flightplan(u"non_numeric.fpl"_s);
    const QByteArray before = readBytes(fileName);
    const TTaskFile task(fileName);

    ASSERT_EQ(task.TurnpointCount(), 2);
    EXPECT_EQ(task.Turnpoints[0].Width, 0); // "fifty" gives the default; no cylinder rule then
    EXPECT_EQ(task.Turnpoints[0].Height, 50);
    EXPECT_EQ(task.Turnpoints[1].PosX, 0);       // reals that do not parse read as 0
    EXPECT_EQ(task.Turnpoints[1].SectorType, 0); // 300 is no sector type
    EXPECT_EQ(task.Turnpoints[1].Radius, 0);     // "1e3" is no integer
    EXPECT_EQ(task.Turnpoints[1].Azimuth, 12.5); // cut at the first blank
    EXPECT_DOUBLE_EQ(task.TotalDistance(), 0);
    EXPECT_EQ(task.PenaltyZoneCount(), 0);
    EXPECT_EQ(task.WindDirection, 0);
    EXPECT_EQ(task.WindDirVariation, 0);
    // A value that is present but unreadable is not treated as missing, which would give 10:00.
    EXPECT_EQ(task.StartTime.time(), QTime(0, 0)); // "noon" reads as 0 hours
    // Values beyond the range of the member stop at its limits, here the largest and below the
    // smallest 32-bit integer, and do not wrap around to the other sign.
    EXPECT_EQ(task.StartTimeWindow, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(task.RaceStartDelay, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(task.AllowPDA);   // "yes" gives the default
    EXPECT_TRUE(task.AcroFlight); // any integer but 0 is true
    EXPECT_EQ(task.MaxTeams, 0);
    EXPECT_EQ(readBytes(fileName), before);
}

TEST_F(TaskFileTest, BinaryAndEmptyFilesLoadWithoutHarm)
{
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        // A fixed formula gives the same mixed bytes in each run, so a failure can be repeated.
        binary += static_cast<char>((i * 7919 + i / 13) % 256);
    }
    // The count asks for the largest 32-bit number of turnpoints while at most one has a key. The
    // length of the list must follow the keys found, not this number.
    binary.insert(100, "\r\n[Task]\r\nCount=2147483647\r\nTPPosX0=\0\0\0\r\n");
    // The explicit length of 3 keeps the zero bytes, since a literal without it would end at the
    // first. The last entry is a section header that is cut off before its bracket.
    const QList<QByteArray> contents = {binary, QByteArray(), QByteArray("\0\0\0", 3), "[Task"};
    for (const QByteArray& content : contents) {
        writeBytes(path(u"odd.fpl"_s), content);
        const TTaskFile task(path(u"odd.fpl"_s));
        EXPECT_LE(task.TurnpointCount(), 1);
        EXPECT_EQ(task.TotalDistance(), 0);
        EXPECT_EQ(task.CRC().size(), 32);
        EXPECT_EQ(readBytes(path(u"odd.fpl"_s)), content);
    }
}

TEST_F(TaskFileTest, TheSimulatorsOwnFlightPlansLoadAndSurviveASave)
{
    struct Case
    {
        QString file;
        QString crc;
        double kilometres;
        std::int32_t turnpoints;
        QTime startTime;
        std::int32_t startTimeWindow;
        std::int32_t raceStartDelay;
        double windDirection;
        double thermalsInversionheight;
    };
    const Case cases[] = {
        {u"condor3_Slovenia3_Lesce100_triangle_5tp.fpl"_s, u"cbd4c314f32883e41003ad4c46ca45e9"_s, 98.93, 5,
         QTime(12, 0), 60, 10, 205.016891479492, 2604},
        {u"condor3_race_AA3_8tp.fpl"_s, u"4301da51667bfb674a302261242f5a83"_s, 169.00, 8, QTime(13, 0), 60, 1,
         307.349365234375, 3441.4609375},
        {u"pycondor_default_clean.fpl"_s, u"8983e3185cb3c0e687eeedeaa238fb30"_s, 126.47, 6, QTime(12, 0), 15,
         10, 237.724349975586, 3593.75},
    };
    for (const Case& c : cases) {
        const QString fileName = flightplan(u"real/"_s + c.file);
        TTaskFile task(fileName);
        // An empty LoadError means that the plan was accepted; a refused one would leave the
        // object cleared.
        EXPECT_EQ(task.LoadError(), QString()) << c.file.toStdString();
        EXPECT_EQ(task.CRC(), c.crc) << c.file.toStdString();
        EXPECT_DOUBLE_EQ(task.TotalDistance(), c.kilometres) << c.file.toStdString();
        EXPECT_EQ(task.TurnpointCount(), c.turnpoints);
        EXPECT_EQ(task.StartTime.time(), c.startTime);
        EXPECT_EQ(task.StartTimeWindow, c.startTimeWindow);
        EXPECT_EQ(task.RaceStartDelay, c.raceStartDelay);
        EXPECT_EQ(task.WindDirection, c.windDirection) << c.file.toStdString();
        EXPECT_EQ(task.ThermalsInversionheight, c.thermalsInversionheight) << c.file.toStdString();

        // One whole number and one real number change, so both kinds are written and read back
        // next to values left alone.
        task.RaceStartDelay += 1;
        task.WindDirection = 90;
        ASSERT_TRUE(task.Save());
        const TTaskFile reread(fileName);
        expectSameValues(reread, task);
        EXPECT_EQ(reread.TotalDistance(), task.TotalDistance());
    }
}

// Every flight plan the simulator's planner wrote, beside the project and in the shared folder.
QStringList realFlightPlans()
{
    QStringList files;
    for (const QString& folder : {testDataPath(u"flightplans/real"_s), realDataPath(u"fpl"_s)}) {
        // The shared folder may be unset. An empty path would make QDir list the current directory
        // instead.
        if (folder.isEmpty()) {
            continue;
        }
        // Sorting by name gives the same order on each run; subfolders are not searched.
        for (const QFileInfo& file : QDir(folder).entryInfoList({u"*.fpl"_s}, QDir::Files, QDir::Name)) {
            files << file.absoluteFilePath();
        }
    }
    return files;
}

TEST_F(TaskFileTest, SavingAnUnchangedRealFlightPlanChangesNoByte)
{
    const QStringList files = realFlightPlans();
    // Without this check an empty folder would let the loop run zero times and the test pass.
    ASSERT_GE(files.size(), 3);
    for (const QString& original : files) {
        // The original is only read; each plan in turn overwrites the same plan.fpl in the test's
        // folder.
        const QString fileName = copyOf(original, u"plan.fpl"_s);
        const QByteArray before = readBytes(fileName);
        TTaskFile task(fileName);
        ASSERT_TRUE(task.Save()) << original.toStdString();
        EXPECT_EQ(readBytes(fileName), before) << original.toStdString();
    }
}

// The file with its turnpoint count set to count.
QByteArray withCount(const QByteArray& bytes, std::int64_t count)
{
    // Latin-1 maps each byte to one character and back, so bytes outside the count line are
    // preserved. The line feed in the pattern keeps PZCount from matching, and the digits end
    // before a carriage return.
    QString text = QString::fromLatin1(bytes);
    text.replace(QRegularExpression(u"\nCount=\\d+"_s), u"\nCount="_s + QString::number(count));
    return text.toLatin1();
}

// The file without the keys of its turnpoints from number `first` on, as a file cut off there reads.
QByteArray withoutTurnpointsFrom(const QByteArray& bytes, int first)
{
    // With first = 3, TPPosX3 is dropped and TPPosX2 stays. The Count line is not touched and so
    // ends up larger than the number of turnpoints left.
    const QRegularExpression turnpointKey(u"^TP[A-Za-z]+(\\d+)="_s);
    QByteArray kept;
    for (const QByteArray& line : bytes.split('\n')) {
        const QRegularExpressionMatch match = turnpointKey.match(QString::fromLatin1(line));
        if (!match.hasMatch() || match.captured(1).toInt() < first) {
            kept += line + '\n';
        }
    }
    // Each kept line got a line feed, including the piece after the last one in the file, so one
    // too many is removed.
    kept.chop(1);
    return kept;
}

TEST_F(TaskFileTest, ASaveWritesTheCountOfTheTurnpointsItHoldsWhenTheFilesCountDisagrees)
{
    const QStringList files = realFlightPlans();
    ASSERT_GE(files.size(), 3);
    for (const QString& original : files) {
        const QByteArray bytes = readBytes(original);
        const int count = TTaskFile(original).TurnpointCount();
        // At least three, so that the cut-off case below still has a turnpoint left.
        ASSERT_GE(count, 3) << original.toStdString();
        const struct
        {
            const char* name;
            QByteArray file;
            int turnpoints;
        } cases[] = {
            {"cut off after all but two turnpoints", withoutTurnpointsFrom(bytes, count - 2), count - 2},
            {"a count far beyond the turnpoints", withCount(bytes, 2000000000), count},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(original.toStdString() + ": " + c.name);
            const QString fileName = path(u"plan.fpl"_s);
            writeBytes(fileName, c.file);
            TTaskFile task(fileName);
            ASSERT_EQ(task.LoadError(), QString());
            ASSERT_EQ(task.TurnpointCount(), c.turnpoints);

            ASSERT_TRUE(task.Save());
            // The expected bytes are the damaged input with its count corrected, so the save may
            // not add the lost turnpoints or alter another line.
            EXPECT_EQ(readBytes(fileName), withCount(c.file, c.turnpoints)) << "only the count changes";
            EXPECT_EQ(TTaskFile(fileName).TurnpointCount(), c.turnpoints);
        }
    }
}

TEST_F(TaskFileTest, TheWeatherIsReadAndWrittenWhereTheFileKeepsIt)
{
    // This plan keeps its weather in [WeatherZone0], the older one further down in [Weather]. A
    // save has to write to the section the value was read from.
    const QString current = flightplan(u"real/condor3_race_AA3_8tp.fpl"_s);
    TTaskFile task(current);
    EXPECT_EQ(task.WindSpeed, 5.70964431762695);
    EXPECT_EQ(task.ThermalsTemp, 29.125);
    EXPECT_EQ(task.ThermalsStrength, 1);
    EXPECT_FALSE(task.RandomizeWeatherOnEachFlight);
    const QByteArray before = readBytes(current);
    task.WindDirection = 90;
    ASSERT_TRUE(task.Save());
    QByteArray expected = before;
    // The pattern has a bare LF on both sides because this plan uses LF line ends; the older plan
    // below has CRLF.
    expected.replace("\nWindDir=307.349365234375\n", "\nWindDir=90\n");
    EXPECT_EQ(readBytes(current), expected) << "one line in [WeatherZone0], nothing added to [Weather]";

    const QString older = flightplan(u"real/pycondor_default_clean.fpl"_s);
    TTaskFile oldTask(older);
    EXPECT_EQ(oldTask.WindDirection, 237.724349975586);
    EXPECT_EQ(oldTask.Pressure, 1001.59375);
    oldTask.WindDirection = 90;
    ASSERT_TRUE(oldTask.Save());
    // The older layout must not gain a zone section through the save, which the next check
    // confirms.
    EXPECT_TRUE(readBytes(older).contains("[Weather]\r\nWindDir=90\r\n"));
    EXPECT_FALSE(readBytes(older).contains("WeatherZone"));
}

TEST_F(TaskFileTest, AGapInTheTurnpointNumbersRefusesTheFile)
{
    QByteArray bytes = readBytes(testDataPath(u"flightplans/race_task.fpl"_s));
    // The count is lowered to the four turnpoints that remain, numbered 0, 1, 3 and 4, so the
    // count agrees with the file and the gap itself is what must be noticed.
    bytes.replace("Count=5", "Count=4");
    QByteArray withoutSecond;
    for (const QByteArray& line : bytes.split('\n')) {
        // The letters must be followed directly by "2=", so a number such as 12 would not match.
        if (!QRegularExpression(u"^TP[A-Za-z]+2="_s).match(QString::fromLatin1(line)).hasMatch()) {
            withoutSecond += line + '\n';
        }
    }
    withoutSecond.chop(1);
    const QString fileName = path(u"gap.fpl"_s);
    writeBytes(fileName, withoutSecond);

    TTaskFile task(fileName);
    // Numbers start at 0, so turnpoint 2 is the third. Unlike a file cut off at its end, which
    // loads what is there, a gap with later turnpoints after it refuses the whole plan.
    EXPECT_EQ(task.LoadError(), u"Turnpoint 2 of 4 is missing."_s);
    EXPECT_EQ(task.TurnpointCount(), 0);
    EXPECT_EQ(task.TotalDistance(), 0);
    EXPECT_EQ(task.TaskName, QString()) << "nothing of a refused file is taken";
    EXPECT_EQ(task.CRC().size(), 32) << "its changes are still noticed";
    // Saving is refused as well; otherwise the cleared object would be written over the planner's
    // file.
    EXPECT_FALSE(task.Save());
    EXPECT_EQ(readBytes(fileName), withoutSecond);

    // Loading a good file clears the error, so the same object can be used again.
    task.SetFilename(flightplan(u"race_task.fpl"_s));
    EXPECT_EQ(task.LoadError(), QString());
    EXPECT_EQ(task.TurnpointCount(), 5);
}
