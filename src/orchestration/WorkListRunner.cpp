/*
 * Gathers remote work from the magic file and the scheduler into one ordered list and carries out
 * what is due. New work enters through Append; CheckWorkList walks the list and CarryOut picks the
 * step for an entry. An entry ends either by Remove or by getting kDone as its parameter, which
 * the end of the walk clears away. Server renames are the exception: they wait for
 * OnPrepareNextTaskStart. Log lines written while fCurrentEntry is set are collected in
 * fEntryTexts and become the entry's single notification.
 */
#include "orchestration/WorkListRunner.h"

#include "core/TimeFunctions.h"
#include "orchestration/FlightPlanFetcher.h"
#include "orchestration/MagicFileFTP.h"
#include "orchestration/MagicLine.h"
#include "orchestration/MainController.h"
#include "orchestration/PowerAction.h"
#include "orchestration/ReportingServices.h"
#include "orchestration/WorkListStore.h"
#include "platform/Clock.h"
#include "scheduler/Scheduler.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPendrel = u"PENDREL"_s;
const QString kForce = u"FORCE"_s;

bool IsTrue(const QString& field)
{
    return field.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}

// Both kinds of slash count as an ending, so a folder that already has one is not given a second.
QString WithDelimiter(const QString& folder)
{
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

} // namespace

TWorkListRunner::TWorkListRunner(TMainController& controller, const platform::Clock& clock)
    : fController(controller), fClock(clock), fCommands(controller),
      fScheduler(std::make_unique<TScheduler>(
          WithDelimiter(controller.AppDirectory()), clock,
          TScheduler::ReadEncodeFlag(
              QDir(controller.AppDirectory()).filePath(TPendrelConfigFile::kFileName)))),
      fFlightPlans(std::make_unique<TFlightPlanFetcher>(controller.AppDirectory()))
{
    // The schedule is read during construction, so its load errors reach the controller's log at
    // once.
    ReloadScheduler();
}

// Defined here, where the types held by the unique_ptr members are complete.
TWorkListRunner::~TWorkListRunner() = default;

TDateTime TWorkListRunner::Now() const
{
    return TDateTime(fController.Now());
}

// Logs the text and decides whether it also becomes a notification. While an entry is being
// carried out the text is stored under its Id for ReportCarriedOut; otherwise it may be reported
// on its own. Scheduler load errors stay in the log alone, because fAddingScheduled is off then.
void TWorkListRunner::Write(int origin, const QString& text)
{
    fController.WriteText(GetOrigin(origin), text);
    if (fCurrentEntry != 0) {
        fEntryTexts[fCurrentEntry] << text;
    } else if (origin == 0) {
        // Outside an entry the magic file only writes why a line or its flight plan is left out.
        Report(TNotificationKind::RemoteCommandRefused, text);
    } else if (origin == 1 && fAddingScheduled) {
        Report(TNotificationKind::ScheduledActionRun, text);
    }
}

void TWorkListRunner::Report(TNotificationKind kind, const QString& detail)
{
    TNotificationEvent event;
    event.Kind = kind;
    event.UtcMilliseconds = fClock.utcMilliseconds();
    event.Detail = detail;
    fController.Reporting().Notify(event);
}

// Sends one notification for an entry that is finished. A start on an unknown server has written
// "Start a flight!" and an "[ERROR]" line; both are joined into the detail, and the second makes a
// magic file command count as refused. Scheduled actions get the same kind either way. The stored
// texts are taken out, so they cannot be reported twice.
void TWorkListRunner::ReportCarriedOut(const TWorkList& entry)
{
    // What the entry wrote to the log says what was done, or why not, in the operator's words.
    QStringList texts;
    if (const auto written = fEntryTexts.find(entry.Id); written != fEntryTexts.end()) {
        texts = std::move(written->second);
        fEntryTexts.erase(written);
    }
    // An entry that wrote nothing is described by its action and target, such as "CLOSE SERVER1".
    const QString detail =
        texts.isEmpty() ? QStringList{entry.Action, entry.What}.join(u' ').trimmed() : texts.join(u' ');
    const bool refused = std::any_of(texts.begin(), texts.end(), [](const QString& text) {
        return text.startsWith(u"[ERROR]"_s, Qt::CaseInsensitive);
    });
    if (entry.Origin == 1) {
        Report(TNotificationKind::ScheduledActionRun, detail);
    } else if (entry.Origin == 0) {
        Report(refused ? TNotificationKind::RemoteCommandRefused : TNotificationKind::RemoteCommandDone, detail);
    }
}

// Gives the entry a fresh Id, replacing one it may bring along. Downloads and collected log texts
// refer to entries by this Id, since positions shift when earlier entries go.
void TWorkListRunner::Append(TWorkList entry)
{
    entry.Id = fNextId++;
    fWorkList.push_back(std::move(entry));
}

// --- the magic file ---

void TWorkListRunner::CheckMagicFile()
{
    const TMagicFileConfig& config = fController.Config().Configuration.MagicFile;
    const bool onFtp = config.Location == static_cast<std::int32_t>(MagicFileLocation::Ftp);
    const QString path = TMagicFile::MagicFilePath(config, fController.AppDirectory());
    if (!fMagicFile.IsReady(path, Now())) {
        if (onFtp) {
            LoadMagicFileFromFTP();
        }
        return;
    }
    const QStringList lines = TMagicFile::LoadLines(path);
    // The file goes before its lines are acted on, so the next check does not run them again. It
    // also goes before the FTP side is asked, so that a newly fetched file is not the one deleted.
    QFile::remove(path);
    if (onFtp) {
        LoadMagicFileFromFTP();
    }
    ReadMagicLines(lines);
}

void TWorkListRunner::ReadMagicLines(const QStringList& lines)
{
    // One time is used for the whole file, so the lines are parsed against the same moment.
    const TDateTime now = Now();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        TMagicLine line = TMagicLine::Parse(lines[i], now);
        if (line.Empty) {
            continue;
        }
        if (!line.Error.isEmpty()) {
            // A faulty line does not stop the ones after it. The number shown counts from 1 and
            // includes empty lines.
            Write(0, u"[Warning] Line %1 of the magic file is skipped: %2."_s.arg(i + 1).arg(line.Error));
            continue;
        }
        if (line.Source == TMagicLine::FlightPlan::None) {
            Append(std::move(line.Entry));
        } else {
            AddFlightPlanEntry(std::move(line.Entry), line.File, line.Source == TMagicLine::FlightPlan::Ftp,
                               line.Ftp);
        }
    }
}

void TWorkListRunner::DeleteMagicFile()
{
    QFile::remove(QDir(fController.AppDirectory()).filePath(TMagicFile::kFileName));
}

void TWorkListRunner::CreateMagicFileFTP()
{
    // The old fetcher goes first, so after a switch away from FTP none is left and
    // LoadMagicFileFromFTP does nothing.
    fMagicFileFTP.reset();
    const TMagicFileConfig& config = fController.Config().Configuration.MagicFile;
    if (config.Location != static_cast<std::int32_t>(MagicFileLocation::Ftp)) {
        return;
    }
    fMagicFileFTP = std::make_unique<TMagicFileFTP>(fController.AppDirectory(), config);
    fMagicFileFTP->OnError = [this](const QString& errorText) {
        fController.WriteText(u"MagicFileFTP"_s, errorText);
    };
}

void TWorkListRunner::LoadMagicFileFromFTP()
{
    if (fMagicFileFTP) {
        fMagicFileFTP->Check();
    }
}

// --- flight plans ---

QString TWorkListRunner::GetFlightPlanFiles(const QString& fileName)
{
    // A directory or a missing file gives an empty string, which AddFlightPlanEntry takes as
    // "nothing to start".
    return !fileName.isEmpty() && QFileInfo(fileName).isFile() ? fileName : QString();
}

// A local plan is checked now, not when the entry falls due, and a missing one never enters the
// list. An FTP plan enters at once, marked as downloading, and so keeps its place in the order
// while the file is fetched.
void TWorkListRunner::AddFlightPlanEntry(TWorkList entry, const QString& file, bool ftp,
                                         const TFtpAccess& access)
{
    if (!ftp) {
        entry.Parameter = GetFlightPlanFiles(file);
        if (entry.Parameter.isEmpty()) {
            Write(entry.Origin,
                  u"[Warning] The flight plan \"%1\" does not exist; nothing is started."_s.arg(file));
            return;
        }
        Append(std::move(entry));
        return;
    }
    entry.Downloading = true;
    Append(std::move(entry));
    // The callback keeps the Id rather than a position or reference, because the list may change
    // before the download ends.
    const int id = fWorkList.back().Id;
    fFlightPlans->Fetch(file, access, [this, id](const TFlightPlanFetcher::TResult& result) {
        for (const QString& message : result.Messages) {
            fController.WriteText(u"FTP"_s, message);
        }
        const auto found = std::find_if(fWorkList.begin(), fWorkList.end(),
                                        [id](const TWorkList& item) { return item.Id == id; });
        // The entry can be gone by now, for instance after ClearWorkList; the result is then
        // dropped.
        if (found == fWorkList.end()) {
            return;
        }
        // Without a file there is nothing to start, so the entry is taken out and stops holding
        // back later work for its server.
        if (result.LocalFile.isEmpty()) {
            fWorkList.erase(found);
            return;
        }
        found->Parameter = result.LocalFile;
        found->Downloading = false;
    });
}

// --- the scheduler ---

void TWorkListRunner::ReloadScheduler()
{
    for (const QString& error : fScheduler->LoadFromFile(fScheduler->Scheduler_Filename(), true)) {
        Write(1, u"[Error] "_s + error);
    }
}

void TWorkListRunner::CheckScheduler()
{
    TScheduler& scheduler = *fScheduler;
    for (scheduler.First(); !scheduler.SchedEof(); scheduler.Next()) {
        const TDateTime startTime = scheduler.NextStartTime();
        if (!scheduler.IsStartingNow(startTime)) {
            continue;
        }
        // While this is set, Write also sends a notification when an action is left out, such as a
        // flight without a file name.
        fAddingScheduled = true;
        AddSchedulerEntry(*scheduler.Current(), startTime);
        fAddingScheduled = false;
        // This also runs for an item that added no entry, so an unusable item is marked as started
        // like the others.
        scheduler.ItemIsStarted(GetCurrentTime(fClock, false));
    }
}

void TWorkListRunner::AddSchedulerEntry(const TSchedItem& item, TDateTime startTime)
{
    TWorkList entry;
    // Names are compared in upper case by MatchingFrames, so the entry has to carry its target
    // that way.
    entry.What = item.Servername.toUpper();
    entry.Starttime = startTime;
    entry.Origin = 1;
    switch (item.Action) {
    case 0:
        if (item.Filename.isEmpty()) {
            Write(1, u"Flightplan file was empty! Entry isn't executed!"_s);
            return;
        }
        entry.Action = u"STARTFLIGHPLAN"_s;
        entry.Extra1 =
            TMagicLine::JoinExtra1(item.StopServerAfterThisFlight, item.UseNewPassword, item.NewPassword);
        AddFlightPlanEntry(std::move(entry), item.Filename, item.FlightPlanFTP,
                           {item.FTP.Server, item.FTP.Login, TSecret(item.FTP.Password), item.FTP.Passive});
        return;
    case 1:
        entry.Action = u"CLOSE"_s;
        // TRY closes a running server only when nobody is on it; FORCE closes it regardless of
        // users.
        entry.Parameter = item.CloseServer ? u"TRY"_s : kForce;
        break;
    case 2:
        entry.Action = u"SHUTDOWN"_s;
        entry.Parameter = item.ShutdownPC ? u"SHUTDOWN"_s : u"HIBERNATE"_s;
        break;
    case 3:
        entry.Action = u"CHANGESERVERNAME"_s;
        entry.Parameter = item.ChangeName;
        break;
    case 4:
        entry.Action = u"COMPETITIONMODE"_s;
        // A count of 2 is passed on as "2" and a count of 0 as USEALLSERVERS; ArmNextFlight tells
        // the two apart.
        entry.Parameter = item.UseMultipleServersCount <= 0 ? u"USEALLSERVERS"_s
                                                            : QString::number(item.UseMultipleServersCount);
        break;
    case 5:
        entry.Action = u"STOPAFTERONEFLIGHT"_s;
        break;
    case 6:
        entry.Action = u"SAY"_s;
        entry.Parameter = item.SayText;
        break;
    case 7:
        entry.Action = u"RESTARTPND"_s;
        break;
    default:
        return;
    }
    Append(std::move(entry));
}

// --- the walk ---

bool TWorkListRunner::CanWork(int index) const
{
    // Keeps the order of work per server. If CLOSE for A at 20:00 stands before SAY for A at
    // 19:00, the SAY waits until the CLOSE is gone, while entries for B go ahead.
    const TWorkList& entry = fWorkList[static_cast<std::size_t>(index)];
    for (int i = 0; i < index; ++i) {
        const TWorkList& earlier = fWorkList[static_cast<std::size_t>(i)];
        // A rename waits for the next task start, possibly for long, so it must not hold up other
        // work.
        if (earlier.Action == u"CHANGESERVERNAME"_s) {
            continue;
        }
        // An earlier PENDREL entry blocks only when its parameter is PENDREL too, and then it
        // blocks whatever follows. With TRY or FORCE it holds nothing back.
        if (earlier.What == kPendrel ? earlier.Parameter == kPendrel : earlier.What == entry.What) {
            return false;
        }
    }
    return true;
}

// One pass over the list in order. The index moves on only if the entry stayed, because a removal
// shifts the next entry into the same place.
void TWorkListRunner::CheckWorkList()
{
    for (std::size_t i = 0; i < fWorkList.size();) {
        const TWorkList& entry = fWorkList[i];
        const bool waiting = entry.Downloading || Now() < entry.Starttime || !CanWork(static_cast<int>(i));
        if (waiting) {
            ++i;
            continue;
        }
        fCurrentEntry = entry.Id;
        const bool removed = CarryOut(i);
        fCurrentEntry = 0;
        if (!removed) {
            ++i;
        }
    }
    // Entries marked kDone are reported and erased here rather than where they were marked. This
    // includes renames marked by OnPrepareNextTaskStart between two passes.
    std::erase_if(fWorkList, [this](const TWorkList& entry) {
        if (entry.IsDone()) {
            ReportCarriedOut(entry);
        }
        return entry.IsDone();
    });
}

// True means the entry was removed, so its index now belongs to the next entry and references to
// it are invalid. False means it stays: an operation is running, it is to be tried again, or it is
// marked as done.
bool TWorkListRunner::CarryOut(std::size_t index)
{
    const TWorkList& entry = fWorkList[index];
    // Work already under way is looked at first; otherwise the next pass would start the same
    // operation again.
    if (entry.RunningServerIndex >= 0) {
        return FollowOperation(index);
    }
    if (entry.ClosingProgram) {
        return FinishCloseProgram(index);
    }
    if (entry.IsDone()) {
        return false;
    }
    const QString& action = entry.Action;
    if (action == u"STARTFLIGHPLAN"_s) {
        return StartFlightPlan(index);
    }
    if (action == u"CLOSE"_s) {
        return entry.What == kPendrel ? CloseProgram(index) : Close(index);
    }
    if (action == u"SHUTDOWN"_s) {
        // Any parameter other than SHUTDOWN leads to hibernation.
        const bool shutdown = entry.Parameter == u"SHUTDOWN"_s;
        Write(entry.Origin, shutdown ? u"Setup shutdown sequence!"_s : u"Setup hibernate sequence!"_s);
        fCommands.ChangeShutdownLabel(shutdown ? TPowerAction::kShutdown : TPowerAction::kHibernate);
        Remove(index);
        return true;
    }
    if (action == u"SAY"_s) {
        return Say(index);
    }
    if (action == u"COMPETITIONMODE"_s || action == u"STOPAFTERONEFLIGHT"_s) {
        ArmNextFlight(index, action == u"COMPETITIONMODE"_s);
        return false;
    }
    if (action == u"RESTARTPND"_s) {
        RestartProgram(index);
    }
    return false;
}

bool TWorkListRunner::StartFlightPlan(std::size_t index)
{
    TWorkList& entry = fWorkList[index];
    TFrameList* frame = MatchingFrame(entry.What);
    if (frame && frame->ServerFrame->OperationRunning()) {
        return false; // the unit is busy with another operation: tried again at the next tick
    }
    // Logged only after the busy check, so an entry that waits several ticks does not repeat the
    // line.
    Write(entry.Origin, u"Start a flight!"_s);
    // A server that already runs, with a status of 2 or more, is answered like an unknown one, and
    // the entry is given up.
    if (!frame || frame->ServerFrame->GetStatus() >= 2) {
        Write(entry.Origin, u"[ERROR] Server \"%1\" not found!"_s.arg(entry.What));
        Remove(index);
        return true;
    }
    const QStringList fields = TMagicLine::SplitExtra1(entry.Extra1);
    // Options armed by ArmNextFlight are copied for this flight and then reset on the frame, so
    // they hold for one flight only. The copy has to come before the reset.
    TCompetitionVariables variables = frame->CompetitionVariables;
    // Fields 1 and 2 say whether to override the password and with what; field 0, used below,
    // stops the server after the flight.
    variables.OverridePassword.UseIt = IsTrue(fields[1]);
    variables.OverridePassword.Value = TSecret(fields[2]);
    InitCompetitionVariables(frame->CompetitionVariables);
    if (!TUnitCommands::StartFlightPlan(*frame->ServerFrame, variables, entry.Parameter, IsTrue(fields[0]))) {
        return false;
    }
    // The server index is kept instead of the frame pointer, and FollowOperation looks the frame
    // up again at each check.
    entry.RunningServerIndex = frame->ServerIndex;
    return false;
}

bool TWorkListRunner::Close(std::size_t index)
{
    TWorkList& entry = fWorkList[index];
    TFrameList* frame = MatchingFrame(entry.What);
    if (frame && frame->ServerFrame->OperationRunning()) {
        return false;
    }
    Write(entry.Origin, u"Closing %1!"_s.arg(entry.What));
    if (frame) {
        TframeServer& unit = *frame->ServerFrame;
        const int status = unit.GetStatus();
        // Status 1 is closed without looking at users. Above that, a parameter other than FORCE
        // needs an empty server: with three users on it, a TRY entry is removed and the server
        // keeps running.
        const bool close =
            status == 1 || (status > 1 && (entry.Parameter == kForce || unit.UserCount() == 0));
        if (close && TUnitCommands::CloseServer(unit)) {
            entry.RunningServerIndex = frame->ServerIndex;
            return false;
        }
    }
    Remove(index);
    return true;
}

bool TWorkListRunner::CloseProgram(std::size_t index)
{
    TWorkList& entry = fWorkList[index];
    Write(entry.Origin, u"Closing Pendrel!"_s);
    // From the next pass on, CarryOut goes straight to FinishCloseProgram, so the servers are not
    // asked to close again.
    entry.ClosingProgram = true;
    if (entry.Parameter == kPendrel) {
        // The entry stays and holds every later one back while the program closes.
        if (fController.OnCloseRequested) {
            fController.OnCloseRequested();
        }
        return false;
    }
    for (TFrameList& frame : fController.FrameList()) {
        // A unit busy with an operation is not asked to close, but FinishCloseProgram still waits
        // for it.
        if (!frame.ServerFrame || frame.ServerFrame->OperationRunning()) {
            continue;
        }
        TframeServer& unit = *frame.ServerFrame;
        const int status = unit.GetStatus();
        if (status == 1 || (status > 1 && (entry.Parameter == kForce || unit.UserCount() == 0))) {
            TUnitCommands::CloseServer(unit);
        }
    }
    // If no operation is running, the entry is settled in this same pass.
    return FinishCloseProgram(index);
}

// Waits until no unit has an operation running, then asks the program to close unless a server is
// still up. After a TRY that left a server with users alone, the entry ends and the program stays
// open.
bool TWorkListRunner::FinishCloseProgram(std::size_t index)
{
    if (fWorkList[index].Parameter == kPendrel || AnyOperationRunning()) {
        return false;
    }
    const auto& frames = fController.FrameList();
    const bool serverRuns = std::any_of(frames.begin(), frames.end(), [](const TFrameList& frame) {
        return frame.ServerFrame && frame.ServerFrame->GetStatus() > 1;
    });
    // The entry leaves the list before the close request, so nothing that request sets off finds
    // it there.
    Remove(index);
    if (!serverRuns && fController.OnCloseRequested) {
        fController.OnCloseRequested();
    }
    return true;
}

bool TWorkListRunner::Say(std::size_t index)
{
    const TWorkList& entry = fWorkList[index];
    TFrameList* frame = MatchingFrame(entry.What);
    // Chat needs a running server; one that is not up is logged as not found, and the message is
    // not kept for later.
    if (frame && frame->ServerFrame->GetStatus() > 1) {
        Write(entry.Origin, u"Say \"%1\" to %2."_s.arg(entry.Parameter, DisplayName(*frame)));
        TUnitCommands::Say(*frame->ServerFrame, entry.Parameter);
    } else {
        Write(entry.Origin, u"[ERROR] Server \"%1\" not found!"_s.arg(entry.What));
    }
    Remove(index);
    return true;
}

// Sets options on matching servers that are not running; StartFlightPlan uses them later. If there
// is no such server the entry keeps its parameter and is tried again at the next pass.
void TWorkListRunner::ArmNextFlight(std::size_t index, bool competition)
{
    TWorkList& entry = fWorkList[index];
    // A copy is needed because the loop overwrites the parameter with kDone after the first match.
    // A second server would otherwise read "DONE" as a count of 0 and start all servers.
    const QString parameter = entry.Parameter;
    for (TFrameList* frame : MatchingFrames(entry.What)) {
        if (frame->ServerFrame->GetStatus() >= 2) {
            continue;
        }
        TCompetitionVariables& variables = frame->CompetitionVariables;
        variables.UseIt = true;
        if (competition) {
            Write(entry.Origin, u"Activate competition mode for the next flight on the server \"%1\"!"_s.arg(
                                    DisplayName(*frame)));
            variables.UseOtherServers.UseIt = true;
            variables.RunOtherServerWithUser.UseIt = true;
            // Starting all servers is asked for by name, and by a count of none (the magic file's form).
            const int count = parameter.toInt();
            // "2" selects backup mode with a value of 2; "USEALLSERVERS", "0" or text that is no
            // number selects starting all, with a value of 0.
            const bool all = parameter == u"USEALLSERVERS"_s || count <= 0;
            variables.UseOtherServers.Value =
                static_cast<int>(all ? OtherServersMode::StartAll : OtherServersMode::AsBackup);
            variables.RunOtherServerWithUser.Value = all ? 0 : count;
        } else {
            Write(
                entry.Origin,
                u"Activate the stop after one flight option for the next flight on the server \"%1\"!"_s.arg(
                    DisplayName(*frame)));
            variables.RunTaskOnlyOnce.UseIt = true;
            variables.RunTaskOnlyOnce.Value = true;
        }
        entry.Parameter = TWorkList::kDone;
    }
}

void TWorkListRunner::RestartProgram(std::size_t index)
{
    TWorkList& entry = fWorkList[index];
    // A restart needs more than 15 seconds since the last one, which stops a repeated command from
    // restarting the program in a loop. After a restart at 12:00:00, a command at 12:00:10 is
    // marked as done without one.
    if (Now().addSeconds(-15) > TDateTime(fController.LastRestartTime())) {
        Write(entry.Origin, u"Initialize restart of PND."_s);
        fController.RequestRestart();
    }
    entry.Parameter = TWorkList::kDone;
}

// The entry ends when its unit has no operation running, or when the unit itself is gone. Whether
// the operation succeeded is not looked at here.
bool TWorkListRunner::FollowOperation(std::size_t index)
{
    const TFrameList* frame = FrameOfServer(fWorkList[index].RunningServerIndex);
    if (frame && frame->ServerFrame->OperationRunning()) {
        return false;
    }
    Remove(index);
    return true;
}

// Applies the renames due for this server just before its next task. They run in list order, so
// with two of them the later name stays.
void TWorkListRunner::OnPrepareNextTaskStart(int serverIndex)
{
    TFrameList* frame = FrameOfServer(serverIndex);
    if (!frame) {
        return;
    }
    const QString what = DisplayName(*frame).toUpper();
    const TDateTime now = Now();
    for (TWorkList& entry : fWorkList) {
        if (entry.What != what || entry.Starttime > now || entry.IsDone() ||
            entry.Action != u"CHANGESERVERNAME"_s) {
            continue;
        }
        const auto& servers = fController.Config().Configuration.DedicatedServers;
        const QString old = servers[static_cast<std::size_t>(serverIndex)].ServerName;
        // Set around the log line so that the text is stored for the notification, which the next
        // CheckWorkList sends.
        fCurrentEntry = entry.Id;
        Write(entry.Origin, u"Change the server name from \"%1\" to \"%2\"!"_s.arg(old, entry.Parameter));
        fCurrentEntry = 0;
        TUnitCommands::ChangeServerName(*frame->ServerFrame, entry.Parameter);
        // Only marked here, since erasing would disturb the loop over the list.
        entry.Parameter = TWorkList::kDone;
    }
}

// --- the list ---

void TWorkListRunner::Remove(std::size_t index)
{
    if (index < fWorkList.size()) {
        // Reporting comes first, because deleting throws away both the entry and its collected
        // texts.
        ReportCarriedOut(fWorkList[index]);
    }
    DeleteFromWorkList(static_cast<int>(index));
}

// Takes an entry out without a notification; Remove is the way that reports. Positions outside the
// list are ignored.
void TWorkListRunner::DeleteFromWorkList(int n)
{
    if (n >= 0 && n < static_cast<int>(fWorkList.size())) {
        fEntryTexts.erase(fWorkList[static_cast<std::size_t>(n)].Id);
        fWorkList.erase(fWorkList.begin() + n);
    }
}

// Drops all work without reporting it. Ids continue from where they were, so a download still
// running cannot hit a newer entry by mistake.
void TWorkListRunner::ClearWorkList()
{
    fWorkList.clear();
    fEntryTexts.clear();
}

void TWorkListRunner::SaveForRestart()
{
    if (!TWorkListStore(fController.AppDirectory()).Save(fWorkList)) {
        fController.WriteText(QString(), u"[Error] The work not yet done could not be kept for the restart."_s);
    }
}

void TWorkListRunner::TakeUpAfterRestart()
{
    // The entries join the end of the list in the order they were handed over, with new Ids from
    // Append.
    for (TWorkList& entry : TWorkListStore(fController.AppDirectory()).Take()) {
        Append(std::move(entry));
    }
}

// --- units ---

QString TWorkListRunner::DisplayName(const TFrameList& frame) const
{
    const auto& servers = fController.Config().Configuration.DedicatedServers;
    if (frame.ServerIndex < 0 || frame.ServerIndex >= static_cast<int>(servers.size())) {
        return {};
    }
    return servers[static_cast<std::size_t>(frame.ServerIndex)].DisplayName;
}

// Expects the name in upper case. Frames without a unit are left out, so callers may use
// ServerFrame unchecked. The pointers lead into the controller's list and hold only while that
// list is not changed.
std::vector<TFrameList*> TWorkListRunner::MatchingFrames(const QString& what)
{
    std::vector<TFrameList*> frames;
    for (TFrameList& frame : fController.FrameList()) {
        if (frame.ServerFrame && frame.ServerIndex >= 0 && DisplayName(frame).toUpper() == what) {
            frames.push_back(&frame);
        }
    }
    return frames;
}

// Servers may share a display name; the first in frame order is then taken. ArmNextFlight uses all
// of them instead.
TFrameList* TWorkListRunner::MatchingFrame(const QString& what)
{
    const auto frames = MatchingFrames(what);
    return frames.empty() ? nullptr : frames.front();
}

// Server and frame positions are different numbers, so the controller translates. Null stands for
// no frame or a frame without a unit.
TFrameList* TWorkListRunner::FrameOfServer(int serverIndex)
{
    const int frameIndex = fController.GetFrameIndexFromServerIndex(serverIndex);
    if (frameIndex < 0) {
        return nullptr;
    }
    TFrameList& frame = fController.FrameList()[static_cast<std::size_t>(frameIndex)];
    return frame.ServerFrame ? &frame : nullptr;
}

// Counts operations from any source, not just those this list started.
bool TWorkListRunner::AnyOperationRunning() const
{
    const auto& frames = fController.FrameList();
    return std::any_of(frames.begin(), frames.end(), [](const TFrameList& frame) {
        return frame.ServerFrame && frame.ServerFrame->OperationRunning();
    });
}
