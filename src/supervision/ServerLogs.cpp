/*
 * Keeps time-stamped status and output lines for one server and turns the output into log files.
 * Output gathers in a memo until SaveLogfile takes it out as one batch; the batch then passes
 * through the choice of target paths, a copy of the latest race result, password masking and
 * filtering, and the write itself. The resulting paths go to OnSendLogfiles. When the folder, the
 * log name or the write fails, the batch returns to the memo and waits for the next save, while a
 * race result that cannot be copied is only reported.
 */
#include "supervision/ServerLogs.h"

#include "core/SystemCodePage.h"
#include "core/TimeFunctions.h"
#include "core/TraceLog.h"
#include "platform/Clock.h"
#include "settings/Configuration.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/UserList.h"

#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Appended to finished error sentences, hence the leading space. It belongs only on failures after
// which SaveLogfile puts the lines back.
const QString kKeptForNextTry = QStringLiteral(" The server messages are kept for the next try.");

// Every line ends in CR LF, the last one too. An empty list would still give one line break, so
// the caller writes only when lines were selected.
QByteArray LogFileBytes(const QStringList& lines)
{
    return SystemCodePage::encode(QString(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
}

} // namespace

// The parameter is moved from first, so the other members are built from fParts and depend on it
// being initialized before them.
TServerLogs::TServerLogs(Parts parts)
    : fParts(std::move(parts)), fFolder(fParts.SettingsFolder), fRaceResults(fParts.Clock),
      fNames({fParts.Clock, fParts.Config, fParts.Tasks, fParts.ServerIndex})
{
    fRaceResults.OnWriteText = [this](const QString& text) { WriteText(text); };
    fNames.OnGiveMeStartDateTime = [this] {
        return OnGiveMeStartDateTime ? OnGiveMeStartDateTime() : NeverDateTime();
    };
    // Looked up whenever a name asks for it, so the number follows the newest race result instead
    // of the one present at construction.
    fNames.OnGiveMeRaceNumber = [this] { return TRaceResultFiles::GetRaceID(GetLastRaceResultFile()); };
}

QString TServerLogs::TimeStamp() const
{
    // Made once a second for all units: turning a moment into local time costs a look at the system's
    // zone, and every unit stamps the lines of its server every second. A zone set for the process is
    // taken at once; one changed on the system, at the next second.
    struct Stamp
    {
        std::int64_t Second = 0;
        bool InUtc = false;
        std::optional<std::string> Zone;
        bool Made = false;
        QString Text;
    };
    // Shared by all units on the same thread, so the key must hold everything that changes the
    // text: second, UTC setting and zone.
    thread_local Stamp last;
    // Division truncates towards zero, so a negative remainder takes off one more: -1500 ms gives
    // -1 - 1 = -2, while -1000 ms gives -1 - 0 = -1.
    const std::int64_t milliseconds = fParts.Clock.utcMilliseconds();
    // Whole seconds of UTC, also before 1970; a zone changes its offset only at a whole second.
    const std::int64_t second = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    const bool inUtc = fParts.Config.UseUTC;
    const char* zoneVariable = std::getenv("TZ");
    // Stays without a value when TZ is unset, which keeps that case apart from a TZ set to an
    // empty string.
    std::optional<std::string> zone;
    if (zoneVariable != nullptr) {
        zone = zoneVariable;
    }
    if (!last.Made || second != last.Second || inUtc != last.InUtc || zone != last.Zone) {
        const TDateTime now =
            TDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(milliseconds, inUtc ? Qt::UTC : Qt::LocalTime));
        last.Text = now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                    now.time().toString(QStringLiteral("hh:mm:ss"));
        last.Second = second;
        last.InUtc = inUtc;
        last.Zone = std::move(zone);
        last.Made = true;
    }
    return last.Text;
}

// The memo gets the stamped line, the callback the bare text with the server's display name.
void TServerLogs::WriteText(const QString& s)
{
    const QString utc = fParts.Config.UseUTC ? QStringLiteral(" (UTC) ") : QString();
    fStatusMemo.Add(TimeStamp() + utc + QLatin1String(" :> ") + s);
    if (OnNewStatusText) {
        OnNewStatusText(s, DisplayName());
    }
}

void TServerLogs::WriteServerOutput(const QString& textLine)
{
    fServerOutputMemo.Add(TimeStamp() + QLatin1String(":> ") + textLine);
}

// When no log is due the output is dropped, not saved up, so switching log files on later does not
// bring back earlier lines.
void TServerLogs::SaveLogfile()
{
    if (!ShouldWriteLog()) {
        fServerOutputMemo.Clear();
        return;
    }
    const QStringList lines = fServerOutputMemo.TakeLines();
    if (!WriteLogfiles(lines)) {
        fServerOutputMemo.PutBack(lines);
    }
}

bool TServerLogs::ShouldWriteLog() const
{
    const TLogfileConfig& settings = fParts.Config.Logfile;
    const bool pilotsOrNotNeeded =
        !settings.DontSaveEmptyLogfiles || fParts.Users.WereUsersConnectedOnServer();
    return pilotsOrNotNeeded && settings.UseLogfiles && !fServerOutputMemo.IsEmpty();
}

// True means the batch is finished with, even if the filter left no line to write; false makes the
// caller put it back.
bool TServerLogs::WriteLogfiles(const QStringList& lines)
{
    const QString raceResult = FillCNUserTable();
    TargetFiles targets;
    if (!FindTargets(targets)) {
        return false;
    }
    const QString raceResultCopy = CopyRaceResult(raceResult, targets.RaceResult);
    const QStringList selected = SelectLines(lines);
    QString written;
    if (!selected.isEmpty()) {
        QString error;
        if (!fFolder.Write(targets.Log, LogFileBytes(selected), error)) {
            WriteText(
                QStringLiteral("[Error] The logfile %1 could not be written: %2.").arg(targets.Log, error) +
                kKeptForNextTry);
            return false;
        }
        written = targets.Log;
    }
    // Either path may be empty: the first when no line was selected, the second when no race
    // result was copied.
    if (OnSendLogfiles) {
        OnSendLogfiles(written, raceResultCopy);
    }
    return true;
}

// Only a missing folder or an unusable log name stops the save. An unusable race result name
// leaves that target empty, which CopyRaceResult takes as nothing to copy.
bool TServerLogs::FindTargets(TargetFiles& targets)
{
    const QString logName = GetFullFilename(fParts.Config.Logfile.Filename, true);
    const QString raceResultName = GetFullFilename(fParts.Config.Logfile.RaceResultFile, true);
    QString error;
    if (!fFolder.Create(error)) {
        WriteText(QStringLiteral("[Error] The logs folder %1 could not be created.").arg(fFolder.Path()) +
                  kKeptForNextTry);
        return false;
    }
    targets.Log = fFolder.FilePath(logName);
    if (targets.Log.isEmpty()) {
        WriteText(
            QStringLiteral("[Error] The logfile name \"%1\" names no file in the logs folder.").arg(logName) +
            kKeptForNextTry);
        return false;
    }
    targets.RaceResult = fFolder.FilePath(raceResultName);
    if (targets.RaceResult.isEmpty()) {
        WriteText(QStringLiteral("[Error] The RaceResult file name \"%1\" names no file in the logs folder.")
                      .arg(raceResultName));
    }
    return true;
}

QString TServerLogs::CopyRaceResult(const QString& raceResultFile, const QString& target)
{
    if (raceResultFile.isEmpty() || target.isEmpty() || !QFileInfo::exists(raceResultFile)) {
        return {};
    }
    QString error;
    if (!fFolder.Copy(raceResultFile, target, error)) {
        WriteText(
            QStringLiteral("[Error] The RaceResult file could not be copied to %1: %2.").arg(target, error));
        return {};
    }
    return target;
}

QStringList TServerLogs::SelectLines(const QStringList& lines) const
{
    const TLogfileConfig& settings = fParts.Config.Logfile;
    QStringList selected;
    for (const QString& line : lines) {
        // Masked before the formats part, so neither the CSV row nor the plain line carries the
        // password.
        const QString masked = MaskAdminPassword(line);
        if (settings.SaveAsCSV) {
            const QString row = fCsv.GetCSVForLog(masked, settings.SaveEventsOnly);
            if (!row.isEmpty()) {
                selected.append(row);
            }
        } else if (!settings.SaveEventsOnly || TServerOutputInterpreter::IsDSEvent(masked)) {
            selected.append(masked);
        }
    }
    return selected;
}

// Keeps everything through the phrase and masks the rest. With the 22-character stamp "2024-05-01
// 12:00:00:> " in front, the phrase is found at 22, is 22 long, and masking starts at 44. A line
// that ends with the phrase has nothing to mask.
QString TServerLogs::MaskAdminPassword(const QString& memoLine)
{
    static const QString phrase = QStringLiteral("Admin password set to ");
    const qsizetype at = memoLine.indexOf(phrase);
    if (at < 0 || at + phrase.size() == memoLine.size()) {
        return memoLine;
    }
    return memoLine.left(at + phrase.size()) + MaskSecret(memoLine.mid(at + phrase.size()));
}

void TServerLogs::ScanRaceResultFiles()
{
    fRaceResults.TakeSnapshot(ServerDirectory());
}

QString TServerLogs::GetFullFilename(const QString& pattern, bool makeSafe) const
{
    return fNames.GetFullFilename(pattern, makeSafe);
}

QString TServerLogs::GetLastRaceResultFile() const
{
    return fRaceResults.GetLastRaceResultFile(ServerDirectory());
}

// Returns the file it read, so that the copy in the logs folder is made from the same one.
QString TServerLogs::FillCNUserTable()
{
    const QString file = GetLastRaceResultFile();
    fNumbers.ReadRaceResultFile(file);
    return file;
}

QString TServerLogs::GetCSVForLog(const QString& memoLine) const
{
    return fCsv.GetCSVForLog(memoLine, fParts.Config.Logfile.SaveEventsOnly);
}

// Null when the index fits no configured server, such as index 2 with two servers; directory and
// display name are then empty.
const TDedicatedServerConfig* TServerLogs::Server() const
{
    const auto& servers = fParts.Config.DedicatedServers;
    const int index = fParts.ServerIndex;
    return index >= 0 && index < std::ssize(servers) ? &servers[static_cast<std::size_t>(index)] : nullptr;
}

QString TServerLogs::ServerDirectory() const
{
    return Server() ? Server()->Path : QString();
}

QString TServerLogs::DisplayName() const
{
    return Server() ? Server()->DisplayName : QString();
}
