/*
 * Fills an operator's pattern by replacing one placeholder after another, drawing the values from
 * the server entry, the clock, the active task and two optional callbacks. Values are passed as
 * functions, so a source is asked only when its placeholder occurs. Cleaning for use as a file
 * name comes last and covers the inserted values as well.
 */
#include "supervision/LogFileNames.h"

#include "core/TimeFunctions.h"
#include "flightplans/Task.h"
#include "flightplans/TaskList.h"
#include "settings/Configuration.h"

#include <QFileInfo>

namespace {

// Dots separate the parts because MakeSafe would turn slashes and colons into dashes; a time reads
// like 18.30.05.
const QString kDateFormat = QStringLiteral("yyyy.MM.dd");
const QString kTimeFormat = QStringLiteral("hh.mm.ss");

void ReplacePlaceholder(QString& text, const QString& placeholder, const std::function<QString()>& value)
{
    if (text.contains(placeholder, Qt::CaseInsensitive)) {
        text.replace(placeholder, value(), Qt::CaseInsensitive);
    }
}

} // namespace

QString TLogFileNames::GetFullFilename(const QString& pattern, bool makeSafe) const
{
    // An index outside the configured servers gives a default entry instead of reading past the
    // list.
    const TDedicatedServerConfig server =
        fParts.ServerIndex >= 0 && fParts.ServerIndex < std::ssize(fParts.Config.DedicatedServers)
            ? fParts.Config.DedicatedServers[static_cast<std::size_t>(fParts.ServerIndex)]
            : TDedicatedServerConfig();
    // Read once, so <DATE> and <TIME> describe the same moment even around midnight.
    const TDateTime now = GetCurrentTime(fParts.Clock, true);
    QString name = pattern.trimmed();
    ReplacePlaceholder(name, QStringLiteral("<SERVERNAME>"), [&] { return server.ServerName; });
    ReplacePlaceholder(name, QStringLiteral("<DISPLAYNAME>"), [&] { return server.DisplayName; });
    ReplacePlaceholder(name, QStringLiteral("<DATE>"), [&] { return now.date().toString(kDateFormat); });
    ReplacePlaceholder(name, QStringLiteral("<TIME>"), [&] { return now.time().toString(kTimeFormat); });
    ReplacePlaceholder(name, QStringLiteral("<STARTDATE>"),
                       [&] { return StartDateTime().date().toString(kDateFormat); });
    ReplacePlaceholder(name, QStringLiteral("<STARTTIME>"),
                       [&] { return StartDateTime().time().toString(kTimeFormat); });
    ReplacePlaceholder(name, QStringLiteral("<FPL>"), [&] { return FlightPlanFileName(); });
    ReplacePlaceholder(name, QStringLiteral("<RACENUMBER>"),
                       [&] { return OnGiveMeRaceNumber ? OnGiveMeRaceNumber() : QString(); });
    // A placeholder that is not known stays in the text, and its angle brackets become dashes
    // here: "<FOO>" ends as "-FOO-". A mail subject can skip this step.
    return makeSafe ? MakeSafe(std::move(name)) : name;
}

// Replaces character by character, so the length stays the same: "a/b:c" becomes "a-b-c". Dots and
// blanks pass unchanged.
QString TLogFileNames::MakeSafe(QString name)
{
    for (QChar& c : name) {
        if (QStringView(u":\\/?*<>|[]").contains(c)) {
            c = QLatin1Char('-');
        }
    }
    return name;
}

// The name without its folder but with its extension; empty when there is no active task.
QString TLogFileNames::FlightPlanFileName() const
{
    const TTask* task = fParts.Tasks.Task(fParts.Tasks.GetActiveTask(false));
    return task ? QFileInfo(task->Filename()).fileName() : QString();
}

TDateTime TLogFileNames::StartDateTime() const
{
    return OnGiveMeStartDateTime ? OnGiveMeStartDateTime() : NeverDateTime();
}
