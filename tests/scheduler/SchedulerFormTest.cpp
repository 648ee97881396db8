// The pages of the scheduler window as values: every recurrence pattern goes into the page values and
// comes back as the same series, every action keeps its settings, presets fill what a task lacks, and
// the checks name the first fault with its page and control.

#include "scheduler/SchedulerForm.h"

#include "CaseName.h"
#include "scheduler/SchedItem.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Months count from 1 here, as in QDate, while the month fields of the form count from 0: a start
// of At(2012, 3, 15) appears there as month 2. Times left out mean midnight.
TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return TDateTime::fromDateAndTime(QDate(y, m, d), QTime(h, mi, s));
}

// ServerIndex is a position in this list, with -1 for no match. The series cases name their server
// "alps" in small letters, so index 1 is found only by a comparison that ignores case, and writing
// back has to yield "Alps".
const QStringList kServers = {u"Ridge Runners"_s, u"Alps"_s};

// Pairs a rule in its text form with the page values it has to appear as. The start belongs to the
// case because some page values come from it and not from the rule: the month in the MP12 case and
// the day in the YM1 case.
struct SeriesCase
{
    std::string name;
    QString rule;
    TDateTime start;
    // The page values the series shows, set on a form of a non-repeating task with the same start.
    std::function<void(TSchedulerForm&)> pages;
};

class SeriesPages : public testing::TestWithParam<SeriesCase>
{
};

// The expected form comes from a plain item with the same server and start, changed by the case. A
// case therefore has to list exactly the values that differ: one missed or one too many fails the
// comparison of the whole forms. The second half goes the other way, from the form into an item.
TEST_P(SeriesPages, ShowTheSeriesAndWriteItBackUnchanged)
{
    const SeriesCase& c = GetParam();
    TSchedItem item;
    item.Servername = u"alps"_s;
    item.Serie.StartTime = c.start;
    QString error;
    ASSERT_TRUE(item.Serie.SetRuleString(c.rule, &error)) << error.toStdString();

    TSchedItem plain;
    plain.Servername = u"alps"_s;
    plain.Serie.StartTime = c.start;
    TSchedulerForm expected = FormFromItem(plain, kServers);
    c.pages(expected);
    const TSchedulerForm form = FormFromItem(item, kServers);
    EXPECT_EQ(form, expected);

    // Starts from a default item and not from a copy, so that a rule, start time or server name
    // the form failed to carry cannot be hidden by an old value.
    TSchedItem written;
    WriteFormIntoItem(form, kServers, written);
    EXPECT_EQ(written.Serie.RuleString(), item.Serie.RuleString());
    EXPECT_EQ(written.Serie, item.Serie);
    EXPECT_EQ(written.Servername, u"Alps"_s) << "the configured spelling";
}

// A rule gives a letter code with its interval, then the days, then the end: "D2 #10" is every 2
// days for 10 runs. The end is a count after # or a date, and 19000101T000000Z stands for no end,
// so the cases with it leave End alone. The text "x" yields a series that does not repeat, whose
// form equals the plain one.
INSTANTIATE_TEST_SUITE_P(
    EveryPattern, SeriesPages,
    testing::Values(
        SeriesCase{"NotRepeating", u"x"_s, At(2012, 3, 15, 20), [](TSchedulerForm&) {}},
        SeriesCase{"EveryTwoDaysTenRuns", u"D2 #10"_s, At(2012, 3, 15, 20),
                   [](TSchedulerForm& f) {
                       // Pattern is not set here because the form of a non-repeating task already
                       // stands on the daily pattern.
                       f.Repeating = true;
                       f.DailyDays = u"2"_s;
                       f.End = TSeriesEnd::AfterCount;
                       f.EndAfter = u"10"_s;
                   }},
        SeriesCase{"WeeklyMondayAndFridayWithoutEnd", u"W1 MO FR 19000101T000000Z"_s, At(2012, 3, 15, 20),
                   [](TSchedulerForm& f) {
                       f.Repeating = true;
                       f.Pattern = TSeriesPattern::Weekly;
                       f.WeeklyWeeks = u"1"_s;
                       // The ticks begin with Monday at index 0, so MO and FR are positions 0 and
                       // 4.
                       f.Weekdays = {true, false, false, false, true, false, false};
                   }},
        SeriesCase{"MonthlyOnThe15thUntilNewYearsEve", u"MD1 15 20121231T000000Z"_s, At(2012, 3, 15, 20),
                   [](TSchedulerForm& f) {
                       f.Repeating = true;
                       f.Pattern = TSeriesPattern::Monthly;
                       // MonthlyForm 0 is a numbered day and 1 a position such as "last workday".
                       // The two have separate interval fields, so MD1 fills MonthlyEveryByDay and
                       // leaves MonthlyEveryByWeekday as it was.
                       f.MonthlyForm = 0;
                       f.MonthlyDay = u"15"_s;
                       f.MonthlyEveryByDay = u"1"_s;
                       f.End = TSeriesEnd::OnDate;
                       f.EndOn = QDate(2012, 12, 31);
                   }},
        SeriesCase{"LastWorkdayEveryThreeMonths", u"MP3 5+ MO TU WE TH FR #5"_s, At(2012, 3, 15, 20),
                   [](TSchedulerForm& f) {
                       f.Repeating = true;
                       f.Pattern = TSeriesPattern::Monthly;
                       f.MonthlyForm = 1;
                       // The rule counts positions from 1 and the form from 0, so 5+ becomes 4,
                       // "last". The five weekdays together collapse into the single day kind 0,
                       // workday, and MP3 supplies the interval 3.
                       f.MonthlyWhen = 4;
                       f.MonthlyDayKind = 0;
                       f.MonthlyEveryByWeekday = u"3"_s;
                       f.End = TSeriesEnd::AfterCount;
                       f.EndAfter = u"5"_s;
                   }},
        SeriesCase{"FirstWeekendDayEveryTwoMonths", u"MP2 1+ SA SU #4"_s, At(2012, 3, 15, 20),
                   [](TSchedulerForm& f) {
                       f.Repeating = true;
                       f.Pattern = TSeriesPattern::Monthly;
                       f.MonthlyForm = 1;
                       f.MonthlyWhen = 0;
                       f.MonthlyDayKind = 1;
                       f.MonthlyEveryByWeekday = u"2"_s;
                       f.End = TSeriesEnd::AfterCount;
                       f.EndAfter = u"4"_s;
                   }},
        SeriesCase{"SecondSundayOfTheStartMonthEveryYear", u"MP12 2+ SU 19000101T000000Z"_s, At(2012, 3, 15, 20),
                   [](TSchedulerForm& f) {
                       f.Repeating = true;
                       // An interval of 12 months is shown as a yearly series, not as a monthly
                       // one with 12 typed in. The rule names no month, so March comes from the
                       // start date, as index 2 in the month fields of both yearly forms. Sunday
                       // is day kind 8, because two groups of days come before Monday at 2.
                       f.Pattern = TSeriesPattern::Yearly;
                       f.YearlyForm = 1;
                       f.YearlyWhen = 1;
                       f.YearlyDayKind = 8;
                       f.YearlyMonthByDate = 2;
                       f.YearlyMonthByWeekday = 2;
                   }},
        SeriesCase{"EveryYearInJuneOnTheStartDay", u"YM1 6 #3"_s, At(2012, 3, 20, 20),
                   [](TSchedulerForm& f) {
                       f.Repeating = true;
                       f.Pattern = TSeriesPattern::Yearly;
                       // YM1 6 names June, index 5, but no day. The 20 is taken from the start, 20
                       // March 2012, so the month must come from the rule and not from that date.
                       f.YearlyForm = 0;
                       f.YearlyDay = u"20"_s;
                       f.YearlyMonthByDate = 5;
                       f.YearlyMonthByWeekday = 5;
                       f.End = TSeriesEnd::AfterCount;
                       f.EndAfter = u"3"_s;
                   }},
        SeriesCase{"ZeroRunsIsALimit", u"D1 #0"_s, At(2012, 3, 15, 0), [](TSchedulerForm& f) {
                       // A count of 0 is an end like any other count. Reading it as "no limit"
                       // would turn this series into an endless one.
                       f.Repeating = true;
                       f.DailyDays = u"1"_s;
                       f.End = TSeriesEnd::AfterCount;
                       f.EndAfter = u"0"_s;
                   }}),
    CaseName<SeriesCase>);

// When the name matches no configured server, the form carries it in UnknownServer beside the
// index -1. CheckForm() puts it into the message, and WriteFormIntoItem() uses it to give the item
// its old name back.
TEST(SchedulerForm, ATaskOfAnUnknownServerKeepsItsNameAndIsRefusedWithIt)
{
    TSchedItem item;
    item.Servername = u"Old Server"_s;
    // Action 7 needs no further input, which leaves the server as the one thing to complain about.
    item.Action = 7;
    TSchedulerForm form = FormFromItem(item, kServers);
    EXPECT_EQ(form.ServerIndex, -1);
    EXPECT_EQ(form.UnknownServer, u"Old Server"_s);
    const auto fault = CheckForm(form, true);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Message, u"The server \"Old Server\" of this task is not configured. You have to choose a "
                              u"server before you can proceed!"_s);
    EXPECT_EQ(fault->Page, TSchedulerPage::Appointment);
    EXPECT_EQ(fault->Control, u"cbbServer"_s);

    TSchedItem written;
    WriteFormIntoItem(form, kServers, written);
    EXPECT_EQ(written.Servername, u"Old Server"_s) << "nothing is lost while no server is chosen";
    // Choosing a server takes both steps, the new index and the clearing of the remembered name.
    form.ServerIndex = 0;
    form.UnknownServer.clear();
    EXPECT_FALSE(CheckForm(form, true));
}

struct ActionCase
{
    std::string name;
    std::function<void(TSchedItem&)> settings;
};

class ActionPages : public testing::TestWithParam<ActionCase>
{
};

// The item goes through the form into a default item, and the two are compared by their delimited
// text. A setting that the pages drop, or a flag they set in addition, shows up as a different
// field there.
TEST_P(ActionPages, KeepEveryActionsSettings)
{
    TSchedItem item;
    item.Servername = u"Alps"_s;
    item.Serie.StartTime = At(2027, 1, 5, 18);
    GetParam().settings(item);
    const TSchedulerForm form = FormFromItem(item, kServers);
    // The message is read from the optional only when the check fails, because gtest evaluates the
    // streamed part on failure alone. At that point a fault exists, so the dereference has a
    // value.
    EXPECT_FALSE(CheckForm(form, true)) << CheckForm(form, true)->Message.toStdString();
    TSchedItem written;
    WriteFormIntoItem(form, kServers, written);
    EXPECT_EQ(written.DelimitedText(), item.DelimitedText());
}

INSTANTIATE_TEST_SUITE_P(
    EveryAction, ActionPages,
    testing::Values(ActionCase{"LocalFlightPlan",
                               [](TSchedItem& i) {
                                   i.Action = 0;
                                   i.FlightPlanFile = true;
                                   i.Filename = u"C:\\Flights\\race.fpl"_s;
                                   i.StopServerAfterThisFlight = false;
                                   i.UseNewPassword = true;
                                   i.NewPassword = u"club"_s;
                               }},
                    ActionCase{"FlightPlanFromFtp",
                               [](TSchedItem& i) {
                                   i.Action = 0;
                                   i.FlightPlanFTP = true;
                                   // The port is part of the server text and has to come back with
                                   // it.
                                   i.FTP.Server = u"ftp.example.org:2121"_s;
                                   i.FTP.Login = u"pilot"_s;
                                   i.FTP.Password = u"secret"_s;
                                   i.FTP.Passive = true;
                                   // Filename serves both sources: a local path with
                                   // FlightPlanFile, a path on the server with FlightPlanFTP. The
                                   // form keeps the two in separate inputs, so the flag decides
                                   // where the name is shown.
                                   i.Filename = u"/tasks/today.fpl"_s;
                               }},
                    ActionCase{"CloseWaitingForTheUsers",
                               [](TSchedItem& i) {
                                   i.Action = 1;
                                   i.CloseServer = true;
                               }},
                    ActionCase{"CloseByForce",
                               [](TSchedItem& i) {
                                   i.Action = 1;
                                   // The force flag stands without CloseServer. GetActionIndex()
                                   // gives -1 for that flag alone, so the stored Action is what
                                   // keeps this item a closing task.
                                   i.ForceCloseServer = true;
                               }},
                    ActionCase{"Hibernate",
                               [](TSchedItem& i) {
                                   i.Action = 2;
                                   i.Hibernate = true;
                               }},
                    ActionCase{"NewName",
                               [](TSchedItem& i) {
                                   i.Action = 3;
                                   i.ChangeName = u"Evening Cup"_s;
                               }},
                    ActionCase{"BackupServers",
                               [](TSchedItem& i) {
                                   i.Action = 4;
                                   i.UseMultipleServers = true;
                                   i.UseMultipleServersCount = 12;
                               }},
                    ActionCase{"AllServers",
                               [](TSchedItem& i) {
                                   // Without a count the same flag means that all servers start;
                                   // the case before differs from it by the count of 12.
                                   i.Action = 4;
                                   i.UseMultipleServers = true;
                               }},
                    ActionCase{"StopAfterOneFlight", [](TSchedItem& i) { i.Action = 5; }},
                    ActionCase{"Say",
                               [](TSchedItem& i) {
                                   i.Action = 6;
                                   // The semicolon separates fields in the item's text, so this
                                   // message also shows that a delimiter inside a text survives.
                                   i.SayText = u"Start in 5 minutes; good luck"_s;
                               }},
                    ActionCase{"Restart",
                               [](TSchedItem& i) {
                                   i.Action = 7;
                                   i.RestartPND = true;
                               }}),
    CaseName<ActionCase>);

TEST(SchedulerForm, AnotherActionDropsTheFlagsOfTheFormerOneButKeepsTheTypedFile)
{
    TSchedItem item;
    item.Action = 7;
    item.RestartPND = true;
    TSchedulerForm form = FormFromItem(item, kServers);
    form.LocalFile = u"C:\\race.fpl"_s;
    form.Action = 6;
    form.SayText = u"hello"_s;
    // Writes back into the item the form was read from. With a default item the check on
    // RestartPND would prove nothing, since the stale flag has to be there before it can be
    // cleared. The file name is kept although FlightPlanFile stays off, so returning to the flight
    // action finds it again.
    WriteFormIntoItem(form, kServers, item);
    EXPECT_FALSE(item.RestartPND);
    EXPECT_EQ(item.SayText, u"hello"_s);
    EXPECT_EQ(item.Filename, u"C:\\race.fpl"_s);
    EXPECT_FALSE(item.FlightPlanFile);
}

// The function before sets up what the task already has, and after lists just what the presets may
// change from there. An empty after means that the presets must leave the form alone.
struct PresetCase
{
    std::string name;
    QDate today;
    std::function<void(TSchedulerForm&)> before;
    std::function<void(TSchedulerForm&)> after;
};

class SeriesPresets : public testing::TestWithParam<PresetCase>
{
};

TEST_P(SeriesPresets, FillWhatTheTaskLacksFromToday)
{
    TSchedulerForm form;
    form.Repeating = true;
    GetParam().before(form);
    TSchedulerForm expected = form;
    GetParam().after(expected);
    ApplySeriesPresets(form, GetParam().today);
    EXPECT_EQ(form, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, SeriesPresets,
    testing::Values(
        PresetCase{"DailyIntervalOne", QDate(2027, 3, 10), [](TSchedulerForm&) {},
                   [](TSchedulerForm& f) { f.DailyDays = u"1"_s; }},
        // 17 March 2027 is a Wednesday in the third week of its month.
        PresetCase{"WeeklyTodaysWeekday", QDate(2027, 3, 17),
                   [](TSchedulerForm& f) { f.Pattern = TSeriesPattern::Weekly; },
                   [](TSchedulerForm& f) {
                       f.WeeklyWeeks = u"3"_s;
                       // Index 2 is Wednesday, counted from Monday at 0.
                       f.Weekdays[2] = true;
                   }},
        PresetCase{"WeeklyKeepsTheTicks", QDate(2027, 3, 17),
                   [](TSchedulerForm& f) {
                       // With an interval and a tick present nothing is filled in: Sunday stays
                       // the sole tick and today's Wednesday is not added.
                       f.Pattern = TSeriesPattern::Weekly;
                       f.WeeklyWeeks = u"2"_s;
                       f.Weekdays[6] = true;
                   },
                   [](TSchedulerForm&) {}},
        PresetCase{"MonthlyDayForm", QDate(2027, 3, 17),
                   [](TSchedulerForm& f) { f.Pattern = TSeriesPattern::Monthly; },
                   [](TSchedulerForm& f) {
                       f.MonthlyForm = 0;
                       f.MonthlyDay = u"17"_s;
                       f.MonthlyEveryByDay = u"1"_s;
                   }},
        PresetCase{"MonthlyPositionFormEmptiesTheDayForm", QDate(2027, 3, 26),
                   [](TSchedulerForm& f) {
                       f.Pattern = TSeriesPattern::Monthly;
                       f.MonthlyForm = 1;
                       // Leftovers of the day form, which is not the chosen one here. The presets
                       // have to clear them while they fill the position form.
                       f.MonthlyDay = u"5"_s;
                       f.MonthlyEveryByDay = u"2"_s;
                   },
                   [](TSchedulerForm& f) {
                       f.MonthlyDay.clear();
                       f.MonthlyEveryByDay.clear();
                       // The Fridays of March 2027 are the 5th, 12th, 19th and 26th, so the 26th
                       // is both the fourth and the last one. The presets pick "last", index 4,
                       // over "fourth", index 3.
                       f.MonthlyWhen = 4; // the 26th lies in the last seven days of March
                       f.MonthlyDayKind = 6; // a Friday
                       f.MonthlyEveryByWeekday = u"1"_s;
                   }},
        PresetCase{"YearlyEveryToday", QDate(2027, 3, 9),
                   [](TSchedulerForm& f) { f.Pattern = TSeriesPattern::Yearly; },
                   [](TSchedulerForm& f) {
                       f.YearlyForm = 0;
                       f.YearlyDay = u"9"_s;
                       f.YearlyMonthByDate = 2;
                       f.YearlyMonthByWeekday = 2;
                   }},
        PresetCase{"YearlyKeepsItsMonth", QDate(2027, 3, 9),
                   [](TSchedulerForm& f) {
                       f.Pattern = TSeriesPattern::Yearly;
                       f.YearlyForm = 1;
                       // November, index 10, is already chosen, so today's month must not replace
                       // it. Position and weekday are still missing and come from today: 9 March
                       // 2027 is the second Tuesday of its month, hence 1 and 3.
                       f.YearlyMonthByDate = 10;
                       f.YearlyMonthByWeekday = 10;
                   },
                   [](TSchedulerForm& f) {
                       f.YearlyWhen = 1;
                       f.YearlyDayKind = 3; // Tuesday
                   }}),
    CaseName<PresetCase>);

struct FaultCase
{
    std::string name;
    std::function<void(TSchedulerForm&)> change;
    QString message;
    TSchedulerPage page;
    QString control;
};

class FormFaults : public testing::TestWithParam<FaultCase>
{
};

// Each case changes a form that has just passed the check, so the reported fault can only stem
// from that change. This is also why the valid form is asserted first.
TEST_P(FormFaults, NameTheFirstFaultWithItsPageAndControl)
{
    // A valid form to start from: a daily flight on the first server.
    TSchedulerForm form;
    form.ServerIndex = 0;
    form.StartDate = QDate(2027, 3, 10);
    form.StartTime = QTime(20, 0);
    form.Repeating = true;
    form.DailyDays = u"1"_s;
    form.Action = 0;
    form.LocalFile = u"race.fpl"_s;
    ASSERT_FALSE(CheckForm(form, true));
    GetParam().change(form);
    const auto fault = CheckForm(form, true);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Message, GetParam().message);
    EXPECT_EQ(fault->Page, GetParam().page);
    EXPECT_EQ(fault->Control, GetParam().control);
}

const QString kDayOfMonth = u"The day of the month must be a number from 1 to 31."_s;

// NoServer leaves UnknownServer empty and so gets the general message without a name. A local file
// name of two blanks counts as missing. NoFtpServer lacks both the server and the file, and the
// server is the one reported, which fixes the order of these two checks.
INSTANTIATE_TEST_SUITE_P(
    Checks, FormFaults,
    testing::Values(
        FaultCase{"NoServer", [](TSchedulerForm& f) { f.ServerIndex = -1; },
                  u"You have to choose a server before you can proceed!"_s, TSchedulerPage::Appointment,
                  u"cbbServer"_s},
        FaultCase{"NoAction", [](TSchedulerForm& f) { f.Action = -1; },
                  u"You have to select a action before you can proceed!"_s, TSchedulerPage::Action, u"cbbAction"_s},
        FaultCase{"NoLocalFile", [](TSchedulerForm& f) { f.LocalFile = u"  "_s; },
                  u"You have to enter a flightplan file before you can proceed!"_s, TSchedulerPage::Action,
                  u"edtFlightFilename"_s},
        FaultCase{"NoFtpServer", [](TSchedulerForm& f) { f.FromFtp = true; },
                  u"You have to enter a FTP server before you can proceed!"_s, TSchedulerPage::Action,
                  u"edtServer"_s},
        FaultCase{"NoFtpFile",
                  [](TSchedulerForm& f) {
                      f.FromFtp = true;
                      // With the server filled in, the check gets as far as the missing file.
                      f.FtpServer = u"ftp.example.org"_s;
                  },
                  u"You have to enter a FTP flightplan file before you can proceed!"_s, TSchedulerPage::Action,
                  u"edtFTPFile"_s},
        FaultCase{"NoClosingMode", [](TSchedulerForm& f) { f.Action = 1; },
                  u"You have to choose the closing mode before you can proceed!"_s, TSchedulerPage::Action,
                  u"rbTryStop"_s},
        FaultCase{"NoShutdownMode", [](TSchedulerForm& f) { f.Action = 2; },
                  u"You have to choose the shutdown mode before you can proceed!"_s, TSchedulerPage::Action,
                  u"rbShutdown"_s},
        FaultCase{"NoNewName", [](TSchedulerForm& f) { f.Action = 3; },
                  u"You have to enter a new server name before you can proceed!"_s, TSchedulerPage::Action,
                  u"edtNewServername"_s},
        FaultCase{"NoCompetitionMode", [](TSchedulerForm& f) { f.Action = 4; },
                  u"You have to choose the competition mode before you can proceed!"_s, TSchedulerPage::Action,
                  u"rbCMStartAll"_s},
        FaultCase{"NoUserCount",
                  [](TSchedulerForm& f) {
                      f.Action = 4;
                      // Mode 1 is the one that needs a number of users, which is still empty here.
                      f.MultiMode = 1;
                  },
                  u"You have to enter the count of users on a server before you can proceed!"_s,
                  TSchedulerPage::Action, u"edtCMRunOthersWhen"_s},
        FaultCase{"WeeklyWithoutWeekday", [](TSchedulerForm& f) {
                      f.Pattern = TSeriesPattern::Weekly;
                      // A valid interval leaves the missing ticks as the only fault.
                      f.WeeklyWeeks = u"1"_s;
                  },
                  u"Tick at least one weekday on which the task runs."_s, TSchedulerPage::Series, u"chkMontag"_s},
        FaultCase{"DailyIntervalNoNumber", [](TSchedulerForm& f) { f.DailyDays = u"x"_s; },
                  u"The number of days must be a whole number of at least 1."_s, TSchedulerPage::Series,
                  u"edtZahl1"_s},
        FaultCase{"MonthlyDay32",
                  [](TSchedulerForm& f) {
                      f.Pattern = TSeriesPattern::Monthly;
                      f.MonthlyForm = 0;
                      // 32 and the 0 of the next case lie directly outside the permitted range of
                      // 1 to 31, one at each end.
                      f.MonthlyDay = u"32"_s;
                      f.MonthlyEveryByDay = u"1"_s;
                  },
                  kDayOfMonth, TSchedulerPage::Series, u"edtZahl12"_s},
        FaultCase{"MonthlyDay0",
                  [](TSchedulerForm& f) {
                      f.Pattern = TSeriesPattern::Monthly;
                      f.MonthlyForm = 0;
                      f.MonthlyDay = u"0"_s;
                      f.MonthlyEveryByDay = u"1"_s;
                  },
                  kDayOfMonth, TSchedulerPage::Series, u"edtZahl12"_s},
        FaultCase{"YearlyOn30February",
                  [](TSchedulerForm& f) {
                      f.Pattern = TSeriesPattern::Yearly;
                      f.YearlyForm = 0;
                      // 30 passes the range of 1 to 31 and fails only against the chosen month,
                      // February at index 1. The message names that month instead of the range.
                      f.YearlyDay = u"30"_s;
                      f.YearlyMonthByDate = 1;
                  },
                  u"February has no day 30."_s, TSchedulerPage::Series, u"edtZahl"_s},
        FaultCase{"YearlyOn31April",
                  [](TSchedulerForm& f) {
                      f.Pattern = TSeriesPattern::Yearly;
                      f.YearlyForm = 0;
                      f.YearlyDay = u"31"_s;
                      f.YearlyMonthByDate = 3;
                  },
                  u"April has no day 31."_s, TSchedulerPage::Series, u"edtZahl"_s},
        FaultCase{"EndBeforeStart",
                  [](TSchedulerForm& f) {
                      f.End = TSeriesEnd::OnDate;
                      // One day before the start date of 10 March set in the test body.
                      f.EndOn = QDate(2027, 3, 9);
                  },
                  u"The series would end before it starts: the end date lies before the start date."_s,
                  TSchedulerPage::Series, u"dtpEndsDate"_s},
        FaultCase{"EndAfterNoNumber",
                  [](TSchedulerForm& f) {
                      f.End = TSeriesEnd::AfterCount;
                      f.EndAfter = u"ten"_s;
                  },
                  u"The number of repeats after which the series ends must be a whole number of 0 or more."_s,
                  TSchedulerPage::Series, u"edtEndsTermin"_s}),
    CaseName<FaultCase>);

// A weekly pattern without ticks is a fault in a repeating task. Repeating is left off here, so
// the same values have to pass.
TEST(SchedulerForm, ThePatternIsNotCheckedWhileTheTaskDoesNotRepeat)
{
    TSchedulerForm form;
    form.ServerIndex = 1;
    form.StartDate = QDate(2027, 3, 10);
    form.StartTime = QTime(20, 0);
    form.Pattern = TSeriesPattern::Weekly;
    form.Action = 7;
    EXPECT_FALSE(CheckForm(form, true));
    form.ServerIndex = -1;
    EXPECT_FALSE(CheckForm(form, false)) << "without servers to choose from no server is asked for";
}

TEST(SchedulerForm, DayListsFollowTheOrderOfTheDayKinds)
{
    // The form stores positions in these lists, not texts. Reordering an entry would silently
    // change the meaning of stored indexes: the cases above rely on 0 for workday, 2 for Monday
    // and 8 for Sunday, and on 4 for "last".
    EXPECT_EQ(DayKindTexts(), (QStringList{u"workday"_s, u"day of the weekend"_s, u"Monday"_s, u"Tuesday"_s,
                                           u"Wednesday"_s, u"Thursday"_s, u"Friday"_s, u"Saturday"_s, u"Sunday"_s}));
    EXPECT_EQ(PositionTexts(), (QStringList{u"first"_s, u"second"_s, u"third"_s, u"fourth"_s, u"last"_s}));
    EXPECT_EQ(MonthTexts().first(), u"January"_s);
    EXPECT_EQ(MonthTexts().size(), 12);
}

} // namespace
