/*
 * Translates a scheduled task into the values of the window's pages and back, proposes values for
 * a series and checks the pages for faults. Numbers are texts in the form and integers in the
 * task, with -1 for unset in the task and for no choice in a list. FormFromItem and
 * WriteFormIntoItem need the same server list, since the form holds a position in it. Writing does
 * not check anything, so CheckForm decides whether the pages may be left; it returns the first
 * fault with its page and control.
 */
#include "SchedulerForm.h"

#include "SchedItem.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The last valid index of PositionTexts.
constexpr int kLastPosition = 4;
// The last valid index of DayKindTexts. Both limits have to follow their lists.
constexpr int kLastDayKind = 8;

QString NumberText(std::int32_t value)
{
    // Negative numbers mean unset and show as an empty field, which NumberOf turns back into -1.
    // Zero is a real value and shows as "0".
    return value < 0 ? QString() : QString::number(value);
}

// Empty or non-numeric: -1.
std::int32_t NumberOf(const QString& text)
{
    bool ok = false;
    // Surrounding blanks are accepted, so " 3 " gives 3, while "2x" and "1.5" give -1. A typed
    // negative number comes back as it is.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : -1;
}

// Keeps text that is no number apart from a typed "-1", which NumberOf cannot do. The checks use
// this one.
std::optional<int> WholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int InRange(std::int32_t value, int last)
{
    // Stored numbers outside the list become -1, so they can be used as list positions without
    // pointing past the end.
    return value >= 0 && value <= last ? value : -1;
}

TSeriesPattern PatternOf(const TSerie& serie)
{
    // If several flags are set, weekly comes before monthly and monthly before yearly. A series
    // without any flag shows as daily.
    if (serie.Weekly) {
        return TSeriesPattern::Weekly;
    }
    if (serie.Monthly) {
        return TSeriesPattern::Monthly;
    }
    return serie.Yearly ? TSeriesPattern::Yearly : TSeriesPattern::Daily;
}

// The position of today in its month: "last" in its last seven days, else first .. fourth.
int PositionInMonth(QDate day)
{
    // A day lies in the last seven if a week later is past the month's end. In a month of 30 days,
    // the 24th gives 31 and is "last", while the 23rd gives 30 and falls through to 22 / 7 = 3,
    // the fourth.
    if (day.day() + 7 > day.daysInMonth()) {
        return kLastPosition;
    }
    return (day.day() - 1) / 7;
}

// The day kind of a single weekday (Monday = 2 .. Sunday = 8).
int DayKindOf(QDate day)
{
    // Qt counts Monday as 1, and DayKindTexts has two general kinds before Monday, so Wednesday is
    // 3 + 1 = 4.
    return day.dayOfWeek() + 1;
}

void FillSeries(const TSerie& serie, TSchedulerForm& form)
{
    form.Repeating = serie.Serie;
    form.Pattern = PatternOf(serie);
    form.DailyDays = NumberText(serie.DailyDays);
    form.WeeklyWeeks = NumberText(serie.WeeklyWeeks);
    // Weekdays run from 1 for Monday in the task and from 0 in the form.
    for (int day = 1; day <= 7; ++day) {
        form.Weekdays[static_cast<std::size_t>(day - 1)] = serie.weekdayFlag(day);
    }
    if (serie.Monthly) {
        // A stored day number means the form by date, otherwise it is the one by weekday. The task
        // has a single month interval, which goes only into the field of the form in use.
        form.MonthlyForm = serie.MonthlyDay1 >= 0 ? 0 : 1;
        form.MonthlyDay = NumberText(serie.MonthlyDay1);
        (form.MonthlyForm == 0 ? form.MonthlyEveryByDay : form.MonthlyEveryByWeekday) =
            NumberText(serie.MonthlyMonth);
        form.MonthlyWhen = InRange(serie.MonthlyWhen, kLastPosition);
        form.MonthlyDayKind = InRange(serie.MonthlyDay2, kLastDayKind);
    }
    if (serie.Yearly) {
        // The form by date needs a day number and no stored position. YearlyEvery 15 with
        // YearlyWhen -1 gives form 0; a position of 0 or more gives form 1 even if a day is
        // stored.
        form.YearlyForm = serie.YearlyEvery < 0 || serie.YearlyWhen != -1 ? 1 : 0;
        // In the task, YearlyEvery holds the day of the month and YearlyDay the kind of day, so
        // the names do not match those of the form.
        form.YearlyDay = NumberText(serie.YearlyEvery);
        // Both month lists show the task's month, so that changing the form keeps it.
        form.YearlyMonthByDate = InRange(serie.YearlyMonth, 11);
        form.YearlyMonthByWeekday = form.YearlyMonthByDate;
        form.YearlyWhen = InRange(serie.YearlyWhen, kLastPosition);
        form.YearlyDayKind = InRange(serie.YearlyDay, kLastDayKind);
    }
    // An end is shown only if exactly one of the two limits is set. With both or neither, End
    // keeps the form's default.
    if (serie.EndAfterXCount >= 0 && serie.EndOn.isNever()) {
        form.End = TSeriesEnd::AfterCount;
    } else if (!serie.EndOn.isNever() && serie.EndAfterXCount == -1) {
        form.End = TSeriesEnd::OnDate;
    }
    // Both limits are copied whatever End says, so the fields show what the task holds.
    form.EndAfter = NumberText(serie.EndAfterXCount);
    form.EndOn = serie.EndOn.isNever() ? QDate() : serie.EndOn.date();
}

void FillAction(const TSchedItem& item, TSchedulerForm& form)
{
    form.Action = InRange(item.Action, 7);
    // If both sources are flagged, the local file wins. The task has one file name, so it goes
    // only into the field of the source in use.
    form.FromFtp = item.FlightPlanFTP && !item.FlightPlanFile;
    (form.FromFtp ? form.FtpFile : form.LocalFile) = item.Filename;
    form.FtpServer = item.FTP.Server;
    form.FtpLogin = item.FTP.Login;
    form.FtpPassword = item.FTP.Password;
    form.FtpPassive = item.FTP.Passive;
    form.StopServerAfterThisFlight = item.StopServerAfterThisFlight;
    form.OverridePassword = item.UseNewPassword;
    form.NewPassword = item.NewPassword;
    // CloseServer wins if both flags are set; -1 means that no mode is chosen, which CheckAction
    // reports for this action.
    form.CloseMode = item.CloseServer ? 0 : (item.ForceCloseServer ? 1 : -1);
    form.ShutdownMode = item.ShutdownPC ? 0 : (item.Hibernate ? 1 : -1);
    form.NewServername = item.ChangeName;
    // A positive count selects the mode with a user limit even without the UseMultipleServers
    // flag, since WriteAction stores the count for other actions too.
    if (item.UseMultipleServersCount > 0) {
        form.MultiMode = 1;
        form.MultiUsers = QString::number(item.UseMultipleServersCount);
    } else if (item.UseMultipleServers) {
        form.MultiMode = 0;
    }
    form.SayText = item.SayText;
}

void WriteSeries(const TSchedulerForm& form, TSerie& serie)
{
    // Starts from a new series, so that fields of a pattern chosen earlier fall back to their
    // defaults instead of staying in the task.
    TSerie written(TDateTime::fromDateAndTime(form.StartDate, form.StartTime));
    written.Serie = form.Repeating;
    // A task that does not repeat stores no pattern; the pages keep what was chosen meanwhile.
    switch (form.Repeating ? form.Pattern : TSeriesPattern{-1}) {
    case TSeriesPattern::Daily:
        written.Daily = true;
        written.DailyDays = NumberOf(form.DailyDays);
        break;
    case TSeriesPattern::Weekly:
        written.Weekly = true;
        written.WeeklyWeeks = NumberOf(form.WeeklyWeeks);
        for (int day = 1; day <= 7; ++day) {
            written.setWeekdayFlag(day, form.Weekdays[static_cast<std::size_t>(day - 1)]);
        }
        break;
    case TSeriesPattern::Monthly:
        written.Monthly = true;
        // Only the fields of the chosen form are written. FillSeries later recognises the form by
        // the day number, so the weekday branch must not set it.
        if (form.MonthlyForm == 1) {
            written.MonthlyMonth = NumberOf(form.MonthlyEveryByWeekday);
            written.MonthlyWhen = form.MonthlyWhen;
            written.MonthlyDay2 = form.MonthlyDayKind;
        } else {
            written.MonthlyDay1 = NumberOf(form.MonthlyDay);
            written.MonthlyMonth = NumberOf(form.MonthlyEveryByDay);
        }
        break;
    case TSeriesPattern::Yearly:
        written.Yearly = true;
        // YearlyWhen is what tells FillSeries that the weekday form was used, so the branch by
        // date leaves it at its default.
        if (form.YearlyForm == 1) {
            written.YearlyMonth = form.YearlyMonthByWeekday;
            written.YearlyWhen = form.YearlyWhen;
            written.YearlyDay = form.YearlyDayKind;
        } else {
            written.YearlyEvery = NumberOf(form.YearlyDay);
            written.YearlyMonth = form.YearlyMonthByDate;
        }
        break;
    // Reached with the value -1 that stands for a task without repetition, so no pattern flag is
    // set.
    default:
        break;
    }
    // A task that does not repeat gets no end either, whatever the pages still show.
    const TSeriesEnd end = form.Repeating ? form.End : TSeriesEnd::None;
    if (end == TSeriesEnd::AfterCount) {
        written.EndAfterXCount = NumberOf(form.EndAfter);
    } else if (end == TSeriesEnd::OnDate && form.EndOn.isValid()) {
        // The end date is stored as midnight at the start of that day.
        written.EndOn = TDateTime::fromDateAndTime(form.EndOn, QTime(0, 0));
    }
    // The task's series is replaced as a whole, after the form has been read completely.
    serie = written;
}

void WriteAction(const TSchedulerForm& form, TSchedItem& item)
{
    item.Action = form.Action;
    // The flags and texts tied to a single action are reset before the switch, so that changing
    // from one action to another leaves nothing of the first. TScheduler::GetActionIndex reads
    // these settings and would otherwise report the old action.
    item.FlightPlanFile = false;
    item.FlightPlanFTP = false;
    item.CloseServer = false;
    item.ForceCloseServer = false;
    item.ShutdownPC = false;
    item.Hibernate = false;
    item.UseMultipleServers = false;
    item.StopAfterOneFlight = false;
    item.UseNewPassword = false;
    item.RestartPND = false;
    item.ChangeName.clear();
    item.SayText.clear();
    item.NewPassword.clear();
    // The file and the FTP access stay whatever the action, so that trying another action loses
    // nothing the operator typed.
    item.FTP.Server = form.FtpServer;
    item.FTP.Login = form.FtpLogin;
    item.FTP.Password = form.FtpPassword;
    item.FTP.Passive = form.FtpPassive;
    // The task stores one file name, so text typed for the source not in use stays in the form
    // only.
    item.Filename = form.FromFtp ? form.FtpFile : form.LocalFile;
    item.StopServerAfterThisFlight = form.StopServerAfterThisFlight;
    // Without the mode with a user limit the count is -1, and FillAction relies on that to tell
    // the two modes apart.
    item.UseMultipleServersCount = form.MultiMode == 1 ? NumberOf(form.MultiUsers) : -1;
    switch (form.Action) {
    case 0:
        item.FlightPlanFile = !form.FromFtp;
        item.FlightPlanFTP = form.FromFtp;
        item.UseNewPassword = form.OverridePassword;
        // The password is stored only while the override is ticked; the form still keeps the typed
        // text.
        item.NewPassword = form.OverridePassword ? form.NewPassword : QString();
        break;
    case 1:
        item.CloseServer = form.CloseMode == 0;
        item.ForceCloseServer = form.CloseMode == 1;
        break;
    case 2:
        item.ShutdownPC = form.ShutdownMode == 0;
        item.Hibernate = form.ShutdownMode == 1;
        break;
    case 3:
        item.ChangeName = form.NewServername;
        break;
    case 4:
        // Both modes set the flag; the count written above tells which of them was chosen.
        item.UseMultipleServers = true;
        break;
    case 6:
        item.SayText = form.SayText;
        break;
    case 7:
        item.RestartPND = true;
        break;
    default:
        break;
    }
}

// Page and control name tell the window where the fault lies.
TFormFault Fault(const QString& message, TSchedulerPage page, const QString& control)
{
    return {message, page, control};
}

const QString kProceed = QStringLiteral(" before you can proceed!");

// The month counts from 0 for January; -1 leaves out the test against a month's length.
std::optional<TFormFault> CheckDayOfMonth(const QString& text, int month, const QString& control)
{
    const std::optional<int> day = WholeNumber(text);
    if (!day || *day < 1 || *day > 31) {
        return Fault(QStringLiteral("The day of the month must be a number from 1 to 31."),
                     TSchedulerPage::Series, control);
    }
    // A yearly date must exist in its month; 29 February exists in leap years and moves to the 28th
    // in the others.
    constexpr int kLeapYear = 2000;
    // With month 1 (February) the leap year gives 29 days, so 29 passes and 30 is a fault. With
    // month 3 (April) day 31 is reported as "April has no day 31."
    if (month >= 0 && *day > QDate(kLeapYear, month + 1, 1).daysInMonth()) {
        return Fault(QStringLiteral("%1 has no day %2.").arg(MonthTexts().at(month)).arg(*day),
                     TSchedulerPage::Series, control);
    }
    return std::nullopt;
}

std::optional<TFormFault> CheckInterval(const QString& text, const QString& what, const QString& control)
{
    const std::optional<int> value = WholeNumber(text);
    // Empty text, "0" and "1.5" are all faults.
    if (!value || *value < 1) {
        return Fault(QStringLiteral("The number of %1 must be a whole number of at least 1.").arg(what),
                     TSchedulerPage::Series, control);
    }
    return std::nullopt;
}

std::optional<TFormFault> CheckPosition(int when, int dayKind, const QString& whenControl,
                                        const QString& dayControl)
{
    // The position is tested first, so it is the one reported when both choices are missing.
    if (when < 0) {
        return Fault(QStringLiteral("Choose which day of the month (first to last) the task runs."),
                     TSchedulerPage::Series, whenControl);
    }
    if (dayKind < 0) {
        return Fault(QStringLiteral("Choose the kind of day on which the task runs."), TSchedulerPage::Series,
                     dayControl);
    }
    return std::nullopt;
}

std::optional<TFormFault> CheckPattern(const TSchedulerForm& form)
{
    // Only the chosen pattern, and within it the chosen form, is tested. Values left in fields of
    // other patterns cannot block the operator.
    switch (form.Pattern) {
    case TSeriesPattern::Daily:
        return CheckInterval(form.DailyDays, QStringLiteral("days"), QStringLiteral("edtZahl1"));
    case TSeriesPattern::Weekly:
        if (auto fault = CheckInterval(form.WeeklyWeeks, QStringLiteral("weeks"), QStringLiteral("edtZahl11"))) {
            return fault;
        }
        // A weekly series without a ticked day would have no day to run on.
        if (std::find(form.Weekdays.begin(), form.Weekdays.end(), true) == form.Weekdays.end()) {
            return Fault(QStringLiteral("Tick at least one weekday on which the task runs."),
                         TSchedulerPage::Series, QStringLiteral("chkMontag"));
        }
        return std::nullopt;
    case TSeriesPattern::Monthly:
        if (form.MonthlyForm == 1) {
            if (auto fault = CheckPosition(form.MonthlyWhen, form.MonthlyDayKind, QStringLiteral("cbbWann"),
                                           QStringLiteral("cbbTag"))) {
                return fault;
            }
            return CheckInterval(form.MonthlyEveryByWeekday, QStringLiteral("months"), QStringLiteral("edtZahl3"));
        }
        // A monthly date belongs to no single month, so -1 is passed and day 31 is accepted.
        if (auto fault = CheckDayOfMonth(form.MonthlyDay, -1, QStringLiteral("edtZahl12"))) {
            return fault;
        }
        return CheckInterval(form.MonthlyEveryByDay, QStringLiteral("months"), QStringLiteral("edtZahl2"));
    case TSeriesPattern::Yearly:
        if (form.YearlyForm == 1) {
            if (auto fault = CheckPosition(form.YearlyWhen, form.YearlyDayKind, QStringLiteral("cbbWann1"),
                                           QStringLiteral("cbbTag1"))) {
                return fault;
            }
            if (form.YearlyMonthByWeekday < 0) {
                return Fault(QStringLiteral("Choose the month in which the task runs."), TSchedulerPage::Series,
                             QStringLiteral("cbbMonth2"));
            }
            return std::nullopt;
        }
        // Has to come before the day test, because CheckDayOfMonth takes a negative month as leave
        // to accept days up to 31 and would let 30 February through.
        if (form.YearlyMonthByDate < 0) {
            return Fault(QStringLiteral("Choose the month in which the task runs."), TSchedulerPage::Series,
                         QStringLiteral("cbbMonth1"));
        }
        return CheckDayOfMonth(form.YearlyDay, form.YearlyMonthByDate, QStringLiteral("edtZahl"));
    }
    return std::nullopt;
}

std::optional<TFormFault> CheckSeries(const TSchedulerForm& form)
{
    if (auto fault = CheckPattern(form)) {
        return fault;
    }
    if (form.End == TSeriesEnd::AfterCount) {
        const std::optional<int> count = WholeNumber(form.EndAfter);
        // Zero repeats are allowed, unlike the intervals, which start at 1.
        if (!count || *count < 0) {
            return Fault(QStringLiteral("The number of repeats after which the series ends must be a whole "
                                        "number of 0 or more."),
                         TSchedulerPage::Series, QStringLiteral("edtEndsTermin"));
        }
    }
    // An end on the start date itself is accepted, since only an earlier date is a fault.
    if (form.End == TSeriesEnd::OnDate && (!form.EndOn.isValid() || form.EndOn < form.StartDate)) {
        return Fault(QStringLiteral("The series would end before it starts: the end date lies before the "
                                    "start date."),
                     TSchedulerPage::Series, QStringLiteral("dtpEndsDate"));
    }
    return std::nullopt;
}

std::optional<TFormFault> CheckFlight(const TSchedulerForm& form)
{
    // Only the source in use is tested, so an empty local file does not matter for a flight plan
    // from FTP. Text made of blanks counts as empty.
    if (!form.FromFtp && form.LocalFile.trimmed().isEmpty()) {
        return Fault(u"You have to enter a flightplan file"_s + kProceed, TSchedulerPage::Action,
                     QStringLiteral("edtFlightFilename"));
    }
    if (form.FromFtp && form.FtpServer.trimmed().isEmpty()) {
        return Fault(u"You have to enter a FTP server"_s + kProceed, TSchedulerPage::Action,
                     QStringLiteral("edtServer"));
    }
    if (form.FromFtp && form.FtpFile.trimmed().isEmpty()) {
        return Fault(u"You have to enter a FTP flightplan file"_s + kProceed, TSchedulerPage::Action,
                     QStringLiteral("edtFTPFile"));
    }
    return std::nullopt;
}

std::optional<TFormFault> CheckAction(const TSchedulerForm& form)
{
    switch (form.Action) {
    case -1:
        return Fault(u"You have to select a action"_s + kProceed, TSchedulerPage::Action,
                     QStringLiteral("cbbAction"));
    case 0:
        return CheckFlight(form);
    case 1:
        if (form.CloseMode < 0) {
            return Fault(u"You have to choose the closing mode"_s + kProceed, TSchedulerPage::Action,
                         QStringLiteral("rbTryStop"));
        }
        break;
    case 2:
        if (form.ShutdownMode < 0) {
            return Fault(u"You have to choose the shutdown mode"_s + kProceed, TSchedulerPage::Action,
                         QStringLiteral("rbShutdown"));
        }
        break;
    case 3:
        if (form.NewServername.trimmed().isEmpty()) {
            return Fault(u"You have to enter a new server name"_s + kProceed, TSchedulerPage::Action,
                         QStringLiteral("edtNewServername"));
        }
        break;
    case 4:
        if (form.MultiMode < 0) {
            return Fault(u"You have to choose the competition mode"_s + kProceed, TSchedulerPage::Action,
                         QStringLiteral("rbCMStartAll"));
        }
        // Missing or non-numeric text becomes 0 and so fails in the same way as a typed 0. The
        // count matters only in this mode.
        if (form.MultiMode == 1 && WholeNumber(form.MultiUsers).value_or(0) < 1) {
            return Fault(u"You have to enter the count of users on a server"_s + kProceed,
                         TSchedulerPage::Action, QStringLiteral("edtCMRunOthersWhen"));
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

QStringList DayKindTexts()
{
    // The position in this list is what the task stores, so the order must stay. DayKindOf relies
    // on Monday being at 2.
    return {QStringLiteral("workday"), QStringLiteral("day of the weekend"), QStringLiteral("Monday"),
            QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),          QStringLiteral("Thursday"),
            QStringLiteral("Friday"),  QStringLiteral("Saturday"),           QStringLiteral("Sunday")};
}

QStringList PositionTexts()
{
    // The order matches the results of PositionInMonth: 0 to 3 for first to fourth and 4 for last.
    // The task stores this position.
    return {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("fourth"),
            QStringLiteral("last")};
}

QStringList MonthTexts()
{
    QStringList months;
    for (int month = 1; month <= 12; ++month) {
        // The C locale gives English names whatever the system's language is. Month 1 lands at
        // position 0, the way the form counts months.
        months.append(QLocale::c().monthName(month));
    }
    return months;
}

TSchedulerForm FormFromItem(const TSchedItem& item, const QStringList& servers)
{
    TSchedulerForm form;
    for (int i = 0; i < servers.size(); ++i) {
        // Case is ignored and the first match wins. A later write then stores the name as the
        // server list spells it.
        if (servers.at(i).compare(item.Servername, Qt::CaseInsensitive) == 0) {
            form.ServerIndex = i;
            break;
        }
    }
    if (form.ServerIndex < 0) {
        // Keeps the name of a server that is not in the list, so that WriteFormIntoItem can write
        // it back unchanged and CheckForm can name it.
        form.UnknownServer = item.Servername;
    }
    form.Description = item.Description;
    form.StartDate = item.Serie.StartTime.date();
    form.StartTime = item.Serie.StartTime.time();
    FillSeries(item.Serie, form);
    form.AlreadyRun = QString::number(item.RunCount);
    // The pages hold no last run, so neither direction touches LastRun.
    FillAction(item, form);
    return form;
}

void WriteFormIntoItem(const TSchedulerForm& form, const QStringList& servers, TSchedItem& item)
{
    item.Servername = form.ServerIndex >= 0 && form.ServerIndex < servers.size() ? servers.at(form.ServerIndex)
                                                                                 : form.UnknownServer;
    item.Description = form.Description;
    WriteSeries(form, item.Serie);
    const std::int32_t runs = NumberOf(form.AlreadyRun);
    // An empty, non-numeric or negative count is stored as 0.
    item.RunCount = runs < 0 ? 0 : runs;
    WriteAction(form, item);
}

// Gives empty fields of the chosen pattern a usable value, so that the form can pass CheckPattern.
// Values the operator entered stay, apart from the monthly form not in use, which is cleared. A
// second call with the same day changes nothing.
void ApplySeriesPresets(TSchedulerForm& form, QDate today)
{
    // Zero counts as unset, as do empty and non-numeric texts, so "0" days becomes "1".
    const auto unset = [](const QString& text) { return NumberOf(text) <= 0; };
    const QString todayDay = QString::number(today.day());
    switch (form.Pattern) {
    case TSeriesPattern::Daily:
        if (unset(form.DailyDays)) {
            form.DailyDays = QStringLiteral("1");
        }
        break;
    case TSeriesPattern::Weekly:
        if (unset(form.WeeklyWeeks)) {
            form.WeeklyWeeks = QString::number((today.day() - 1) / 7 + 1);
        }
        if (std::find(form.Weekdays.begin(), form.Weekdays.end(), true) == form.Weekdays.end()) {
            // Ticks today's weekday only if none is ticked. Qt's Monday, 1, becomes position 0.
            form.Weekdays[static_cast<std::size_t>(today.dayOfWeek() - 1)] = true;
        }
        break;
    case TSeriesPattern::Monthly:
        if (form.MonthlyForm < 0) {
            form.MonthlyForm = 0;
        }
        // The two monthly forms exclude each other on the pages, so the fields of the one not in
        // use are emptied.
        if (form.MonthlyForm == 0) {
            form.MonthlyWhen = -1;
            form.MonthlyDayKind = -1;
            form.MonthlyEveryByWeekday.clear();
            form.MonthlyDay = unset(form.MonthlyDay) ? todayDay : form.MonthlyDay;
            form.MonthlyEveryByDay = unset(form.MonthlyEveryByDay) ? QStringLiteral("1") : form.MonthlyEveryByDay;
        } else {
            form.MonthlyDay.clear();
            form.MonthlyEveryByDay.clear();
            // On Wednesday the 15th of a month with 31 days, 15 + 7 is not past the end, so (15 -
            // 1) / 7 = 2 gives "third". The kind becomes 4, and together they read "third
            // Wednesday".
            form.MonthlyWhen = form.MonthlyWhen < 0 ? PositionInMonth(today) : form.MonthlyWhen;
            form.MonthlyDayKind = form.MonthlyDayKind < 0 ? DayKindOf(today) : form.MonthlyDayKind;
            form.MonthlyEveryByWeekday =
                unset(form.MonthlyEveryByWeekday) ? QStringLiteral("1") : form.MonthlyEveryByWeekday;
        }
        break;
    case TSeriesPattern::Yearly:
        if (form.YearlyForm < 0) {
            form.YearlyForm = 0;
        }
        if (form.YearlyMonthByDate < 0) {
            // Qt's months start at 1, the form's at 0.
            form.YearlyMonthByDate = today.month() - 1;
        }
        if (form.YearlyMonthByWeekday < 0) {
            // Must follow the preset above, because it takes over that month. Both forms then
            // start with the same month, and a month already chosen survives a change of form.
            form.YearlyMonthByWeekday = form.YearlyMonthByDate;
        }
        // Unlike the monthly case, the fields of the other form stay filled; WriteSeries ignores
        // them.
        if (form.YearlyForm == 0) {
            form.YearlyDay = unset(form.YearlyDay) ? todayDay : form.YearlyDay;
        } else {
            form.YearlyWhen = form.YearlyWhen < 0 ? PositionInMonth(today) : form.YearlyWhen;
            form.YearlyDayKind = form.YearlyDayKind < 0 ? DayKindOf(today) : form.YearlyDayKind;
        }
        break;
    }
}

std::optional<TFormFault> CheckForm(const TSchedulerForm& form, bool serverListEnabled)
{
    // The tests follow the pages loosely: server, start, series, run count, action. The first
    // fault ends the check, so the operator sees one at a time.
    if (serverListEnabled && form.ServerIndex < 0) {
        const QString unknown =
            form.UnknownServer.isEmpty()
                ? QString()
                : QStringLiteral("The server \"%1\" of this task is not configured. ").arg(form.UnknownServer);
        return Fault(unknown + u"You have to choose a server"_s + kProceed, TSchedulerPage::Appointment,
                     QStringLiteral("cbbServer"));
    }
    if (!form.StartDate.isValid() || !form.StartTime.isValid()) {
        return Fault(QStringLiteral("The start is no valid date and time."), TSchedulerPage::Appointment,
                     QStringLiteral("dtpDateStart"));
    }
    // Faults in the series fields do not count while the task does not repeat, since WriteSeries
    // stores none of them then.
    if (form.Repeating) {
        if (auto fault = CheckSeries(form)) {
            return fault;
        }
    }
    // An empty field is accepted because WriteFormIntoItem stores it as 0. Text that is no number
    // becomes -1 here and is reported together with negative counts.
    if (!form.AlreadyRun.trimmed().isEmpty() && WholeNumber(form.AlreadyRun).value_or(-1) < 0) {
        return Fault(QStringLiteral("The number of runs so far must be a whole number of 0 or more."),
                     TSchedulerPage::Series, QStringLiteral("edtAlreadyRun"));
    }
    return CheckAction(form);
}
