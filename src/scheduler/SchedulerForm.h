#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

class TSchedItem;

// The three pages of the scheduler window that edit one task.
enum class TSchedulerPage { Appointment, Series, Action };
enum class TSeriesPattern { Daily, Weekly, Monthly, Yearly };
enum class TSeriesEnd { None, AfterCount, OnDate };

// What the scheduler window's pages show for one task, control by control: number fields are texts
// as typed, radio choices and list positions are -1 while none is chosen. A task's series and action
// go into these values and come back out unchanged, except where the stored form holds less than the
// pages (the monthly interval of the form not chosen, the yearly month of the form not chosen).
struct TSchedulerForm
{
    // --- "Appointment" ---
    int ServerIndex = -1;
    // The server name the task had when it named no configured server; empty otherwise.
    QString UnknownServer;
    QString Description;
    QDate StartDate;
    QTime StartTime;
    bool Repeating = false;

    // --- "Series Settings" ---
    TSeriesPattern Pattern = TSeriesPattern::Daily;
    QString DailyDays;
    QString WeeklyWeeks;
    // Monday .. Sunday.
    std::array<bool, 7> Weekdays{};
    // -1: neither form chosen, 0: at day N (rbmAm1), 1: at first .. last day kind (rbmAm2).
    int MonthlyForm = -1;
    QString MonthlyDay;
    QString MonthlyEveryByDay;
    int MonthlyWhen = -1;
    int MonthlyDayKind = -1;
    QString MonthlyEveryByWeekday;
    // -1: neither form chosen, 0: every day N of a month (rbyJeden), 1: at first .. last (rbyAm).
    int YearlyForm = -1;
    QString YearlyDay;
    int YearlyMonthByDate = -1;
    int YearlyWhen = -1;
    int YearlyDayKind = -1;
    int YearlyMonthByWeekday = -1;
    TSeriesEnd End = TSeriesEnd::None;
    QString EndAfter;
    QDate EndOn;
    QString AlreadyRun;

    // --- "Action" ---
    int Action = -1;
    // The flight plan comes from the FTP server, else from a local file.
    bool FromFtp = false;
    QString LocalFile;
    QString FtpServer;
    QString FtpLogin;
    QString FtpPassword;
    bool FtpPassive = false;
    QString FtpFile;
    bool StopServerAfterThisFlight = true;
    bool OverridePassword = false;
    QString NewPassword;
    // -1 none, 0 try and wait for the users, 1 force.
    int CloseMode = -1;
    // -1 none, 0 shut down, 1 hibernate.
    int ShutdownMode = -1;
    QString NewServername;
    // -1 none, 0 start all unused servers, 1 keep them as backup.
    int MultiMode = -1;
    QString MultiUsers;
    QString SayText;

    bool operator==(const TSchedulerForm&) const = default;
};

// The first check a form fails: its message, the page it is on and the control to put the focus on.
struct TFormFault
{
    QString Message;
    TSchedulerPage Page = TSchedulerPage::Appointment;
    QString Control;
};

// The items of the window's lists, in the order of their values.
QStringList DayKindTexts();
QStringList PositionTexts();
QStringList MonthTexts();

// The pages' values of a task; servers are the display names the server list shows.
TSchedulerForm FormFromItem(const TSchedItem& item, const QStringList& servers);
// Writes the pages' values into the task, as the window does on every change: numbers that are no
// numbers become -1 (the run count 0), and only the selected action's fields are set. The last run
// stays.
void WriteFormIntoItem(const TSchedulerForm& form, const QStringList& servers, TSchedItem& item);
// The values a series page takes when it is shown for a pattern: what the task lacks comes from today.
void ApplySeriesPresets(TSchedulerForm& form, QDate today);
// The first fault of the form, none when it can be written and left.
std::optional<TFormFault> CheckForm(const TSchedulerForm& form, bool serverListEnabled);
