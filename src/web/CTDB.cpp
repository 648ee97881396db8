/*
 * Confirms a task with the task database and uploads the race's results through one queue served
 * by two connections, one for checks and one for uploads. StartCTDB reads the flight plan and
 * queues a check; its answer supplies the ticket and clears fCTDBSended, which is what lets
 * SendCTDB queue an upload. WorkQueue sends whatever is waiting, and each answer comes back
 * through the handlers set in Connection to SetQueueProgress, which removes the item or schedules
 * its retry. The task flags and the queue are separate state: resetting the task leaves queued
 * uploads in place, and item ids tie late answers to their requests.
 */
#include "web/CTDB.h"

#include "core/FileFunctions.h"
#include "core/IniDocument.h"
#include "core/TextFunctions.h"
#include "web/CTDBQueueFile.h"
#include "platform/Clock.h"
#include "web/WebConnect.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kNoTask = QStringLiteral("Current task is no Condor-Club task! Results won't be transfered.");
const QString kBadCrc = QStringLiteral("Current task seems to be a Condor-Club Task, but it's different than the task "
                                       "on the Condor-Club server! The results won't be transfered!");
const QString kValidTask = QStringLiteral("Current task is a valid Condor-Club task!");
const QString kCheckError = QStringLiteral("ERROR with first connect to Condor-Club! Errormessage: ");
const QString kNoResultFile =
    QStringLiteral("No need to upload anything to Condor-Club because there is no DSResult file.");
const QString kUploaded = QStringLiteral("Results uploaded to the Condor-Club!");
const QString kTicketDeleted = QStringLiteral("Condor-Club Ticket deleted!");
const QString kRefused =
    QStringLiteral("ERROR with uploading results to Condor-Club! Server don't accept the data!");
const QString kUploadError = QStringLiteral("ERROR with uploading results to Condor-Club! Errormessage: ");

// Leading and trailing characters with codes up to 32 removed.
QString TrimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32) {
        ++begin;
    }
    while (end > begin && text[end - 1].unicode() <= 32) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

// count characters from the 1-based position index; an index before the start counts from the start,
// a count below one gives nothing.
QString CopyText(const QString& text, qsizetype index, qsizetype count)
{
    index = std::max<qsizetype>(index, 1);
    if (count <= 0 || index > text.size()) {
        return {};
    }
    return text.mid(index - 1, count);
}

// One-based position of key, 0 when it does not occur. CopyText counts from one as well, so the
// results can be combined directly.
qsizetype Position(const QString& text, QStringView key)
{
    return text.indexOf(key) + 1;
}

bool IsPlainHttp(const QString& url)
{
    return url.trimmed().startsWith(QStringLiteral("http://"), Qt::CaseInsensitive);
}

} // namespace

// Ids are not stored, so uploads taken from the queue file get fresh ones, and their progress goes
// back to waiting because a stored item may have been running. None of them becomes
// fCurrentUpload, so their answers never reset a task. The timer starts even with an empty queue;
// its first tick then stops it.
TCTDB::TCTDB(const platform::Clock& clock, TCTDBQueueFile& queueFile, QString serviceUrl, QString caFile)
    : fClock(clock), fQueueFile(queueFile), fServiceUrl(std::move(serviceUrl)), fCaFile(std::move(caFile)),
      fTimeout(TWebConnect::kDefaultTimeout), fTimerQueue(clock, kQueueIntervalMs, [this] { tmrQueueTimer(); })
{
    ClearVariables();
    for (TCTDBQueueItem& item : fQueueFile.TakeLoaded()) {
        item.Id = fNextId++;
        item.Progress = TCTDBQueueItem::kProgressWaiting;
        fQueue.append(std::move(item));
    }
    if (!fQueue.isEmpty()) {
        PersistUploads();
    }
    fTimerQueue.Start();
}

TCTDB::~TCTDB()
{
    fTimerQueue.Stop();
    // Unanswered uploads stay in the file for the next run; a running one counts as unanswered.
    PersistUploads();
    fQueueFile.Release(this);
}

// Connections are created on first use, so either may still be null here. The value is kept for
// Connection, which applies it to those made later.
void TCTDB::SetTimeout(std::chrono::milliseconds timeout)
{
    fTimeout = timeout;
    for (const std::unique_ptr<TWebConnect>& connection : fWebConnect) {
        if (connection) {
            connection->SetTimeout(timeout);
        }
    }
}

// Puts the task state back to idle. fCTDBSended is true here, meaning that no upload is owed; only
// a confirmed check makes it false. The queue and fRunning are left alone, so an upload under way
// goes on, but with fCurrentUpload at 0 its answer no longer touches the task state.
void TCTDB::ClearVariables()
{
    fCTDBChecked = false;
    fCTDB = false;
    fCTDBTaskID.clear();
    fCTDBTaskName.clear();
    fCTDBTaskVersion.clear();
    fCTDBTaskTickect.clear();
    fCTDBTaskCRC.clear();
    fCTDBTaskShortName.clear();
    fCTDBBestScore.clear();
    fCTDBBestOnlineScore.clear();
    fCTDBSended = true;
    fCTDBSendResultsStarted = false;
    fCTDBStartCTDB = false;
    fCurrentUpload = 0;
}

void TCTDB::StartCTDB(const QString& currentFPL, const QString& serverName, const QString& lastResultfile,
                      const QString& lastRaceID, const QString& serverCNDR)
{
    // A check begins only from the idle state that ClearVariables sets. Repeated calls for the
    // same task therefore end here, as do calls while a confirmed task still owes its upload.
    if (!fCTDBSended || fCTDBChecked || fCTDBStartCTDB || fCTDBSendResultsStarted) {
        return;
    }
    // fCTDBSended is true past the guard above, so this call takes SendCTDB's reset branch: it
    // drops queued checks and clears the task state. It has to come before the flags below, which
    // it would otherwise wipe.
    SendCTDB(lastResultfile, lastRaceID);
    fCTDBStartCTDB = true;
    fCTDBChecked = true;
    fCTDB = false;

    TIniDocument plan;
    plan.loadFromFile(currentFPL, TIniDocument::Encoding::SystemCodePage);
    const QString task = QStringLiteral("Task");
    fCTDBTaskName = plan.readString(task, QStringLiteral("TaskName"));
    fCTDBTaskID = plan.readString(task, QStringLiteral("TaskID"));
    fCTDBTaskVersion = plan.readString(task, QStringLiteral("TaskVersion"));
    // Without all three values there is nothing to check. fCTDBChecked stays set, so the message
    // is not repeated until the state is cleared.
    if (fCTDBTaskName.isEmpty() || fCTDBTaskID.isEmpty() || fCTDBTaskVersion.isEmpty()) {
        OutputText(kNoTask);
        return;
    }
    // Provisional until the answer arrives. While fCTDBStartCTDB is still set, SendCTDB does not
    // upload, so a task without a ticket never gets that far.
    fCTDB = true;
    fCTDBTaskCRC = FlightPlanChecksum(currentFPL);
    fCTDBTaskTickect.clear();
    fCTDBTaskShortName.clear();
    const int index = CreateNewQueueItem(TCTDBQueueItem::kModusCheck);
    AddQueueParam(index, QStringLiteral("idtask"), FormValue(fCTDBTaskID));
    AddQueueParam(index, QStringLiteral("version"), FormValue(fCTDBTaskVersion));
    AddQueueParam(index, QStringLiteral("server"), UrlEncodeAll(serverName));
    AddQueueParam(index, QStringLiteral("crc"), FormValue(fCTDBTaskCRC));
    if (!serverCNDR.isEmpty()) {
        AddQueueParam(index, QStringLiteral("cndr"), FormValue(serverCNDR));
    }
    // An earlier failure may have left the timer at the one-minute retry interval.
    fTimerQueue.SetInterval(kQueueIntervalMs);
    StartQueueItem(index);
}

QString TCTDB::FlightPlanChecksum(const QString& fileName)
{
    return TextFileChecksum(fileName);
}

// Plain means codes 33 to 126 without the characters that have a meaning in form data. "12-34"
// passes unchanged, while "a b" and "a&b" go through UrlEncodeAll. An empty value counts as plain.
QString TCTDB::FormValue(const QString& value)
{
    const bool plain = std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        return code > 32 && code < 127 && code != u'&' && code != u'=' && code != u'+' && code != u'%' &&
               code != u'#';
    });
    return plain ? value : UrlEncodeAll(value);
}

void TCTDB::SendCTDB(const QString& lastResultfile, const QString& lastRaceID)
{
    // An upload needs a confirmed task whose results have not been started. In every other case,
    // including a check still unanswered, the call just ends the task and resets the state for the
    // next one.
    if (!fCTDB || fCTDBSended || fCTDBSendResultsStarted || fCTDBStartCTDB) {
        ClearReceiveQueue();
        ClearVariables();
        return;
    }
    fCTDBSendResultsStarted = true;
    const int index = CreateNewQueueItem(TCTDBQueueItem::kModusUpload);
    AddQueueParam(index, QStringLiteral("idtask"), FormValue(fCTDBTaskID));
    AddQueueParam(index, QStringLiteral("version"), FormValue(fCTDBTaskVersion));
    AddQueueParam(index, QStringLiteral("crc"), FormValue(fCTDBTaskCRC));
    AddQueueParam(index, QStringLiteral("ticket"), FormValue(TrimControls(fCTDBTaskTickect)));
    // FillUploadItem returns false before it has added any field, so nbresults cannot appear
    // twice.
    if (!FillUploadItem(index, lastResultfile, lastRaceID)) {
        AddQueueParam(index, QStringLiteral("nbresults"), QStringLiteral("0"));
    }
    // Must be set before the item starts: the request may be answered inside StartQueueItem, and
    // FinishUpload compares against this id.
    fCurrentUpload = fQueue[index].Id;
    StartQueueItem(index);
}

bool TCTDB::FillUploadItem(int index, const QString& lastResultfile, const QString& lastRaceID)
{
    if (lastResultfile.isEmpty()) {
        OutputText(kNoResultFile);
        return false;
    }
    // A result file that cannot be read still closes the task's ticket, without results.
    if (QFile file(lastResultfile); !QFileInfo(lastResultfile).isFile() || !file.open(QIODevice::ReadOnly)) {
        OutputText(QStringLiteral("[Error] The race result file \"%1\" could not be read; the task is closed "
                                  "at Condor-Club without results.")
                       .arg(QFileInfo(lastResultfile).fileName()));
        return false;
    }
    if (!lastRaceID.isEmpty() && lastRaceID != kUnknownRaceNumber) {
        AddQueueParam(index, QStringLiteral("serverid"), FormValue(lastRaceID));
    }
    const QStringList lines = ReadTextFileLines(lastResultfile);
    QString checked;
    // The first line of the file is not sent. A file of four lines gives result_1 to result_3 and
    // nbresults 3; an empty file gives 0 instead of -1.
    const qsizetype count = std::max<qsizetype>(0, lines.size() - 1);
    for (qsizetype k = 1; k <= count; ++k) {
        const QString line = TrimControls(lines[k]);
        AddQueueParam(index, QStringLiteral("result_") + QString::number(k), UrlEncodeAll(line));
        // The checksum covers the trimmed lines before percent-encoding, each closed by CR LF,
        // whatever line ends the file has.
        checked += line + QStringLiteral("\r\n");
    }
    AddQueueParam(index, QStringLiteral("crcresults"), MD5Text(checked));
    AddQueueParam(index, QStringLiteral("nbresults"), QString::number(count));
    return true;
}

// Each value runs from behind its key to the next key, less the separator. In
// "ticket=AB&taskshortname=..." a is 1 and b is 11, so two characters are copied from position 8:
// "AB". The best score's count still includes the separator, which TrimControls removes if it is a
// blank or line break. When neither of the first two keys occurs, the count is negative and the
// ticket comes out empty.
TCTDB::TCheckReply TCTDB::ParseCheckReply(const QString& reply)
{
    const qsizetype a = Position(reply, u"ticket=");
    const qsizetype b = Position(reply, u"taskshortname=");
    const qsizetype c = Position(reply, u"bestscore=");
    const qsizetype d = Position(reply, u"bestmpscore=");
    TCheckReply parsed;
    parsed.Ticket = TrimControls(CopyText(reply, a + 7, b - a - 8));
    parsed.ShortName = TrimControls(CopyText(reply, b + 14, c - b - 15));
    parsed.BestScore = TrimControls(CopyText(reply, c + 10, d - c - 10));
    parsed.BestOnlineScore = TrimControls(CopyText(reply, d + 12, reply.size()));
    return parsed;
}

// --- answers ---

void TCTDB::ReceiveOnReturnResult(const QString& httpResult)
{
    if (AnsweredItem(kReceive) < 0) {
        SetQueueProgress(kReceive, true); // a check dropped meanwhile: its answer belongs to no task
        return;
    }
    const TCheckReply reply = ParseCheckReply(httpResult);
    fCTDBTaskTickect = reply.Ticket;
    fCTDBTaskShortName = reply.ShortName;
    fCTDBBestScore = reply.BestScore;
    fCTDBBestOnlineScore = reply.BestOnlineScore;
    // Only an answer with both a ticket and a short name confirms the task.
    fCTDB = !fCTDBTaskTickect.isEmpty() && !fCTDBTaskShortName.isEmpty();
    if (!fCTDB && httpResult.contains(QStringLiteral("Bad CRC"))) {
        OutputText(kBadCrc);
    }
    fCTDBStartCTDB = false;
    if (fCTDB) {
        // From here on results are owed: SendCTDB may upload, and StartCTDB refuses a new check
        // until the state is cleared.
        fCTDBSended = false;
        OutputText(kValidTask);
        if (const auto onValid = OnValidCTDBTask) {
            onValid(fCTDBTaskShortName);
        }
    }
    // A refused task is also a completed request, so the check is removed and not retried.
    SetQueueProgress(kReceive, true);
}

void TCTDB::ReceiveOnError(const QString& errorText)
{
    if (AnsweredItem(kReceive) < 0) {
        SetQueueProgress(kReceive, true);
        return;
    }
    fCTDBChecked = true;
    OutputText(kCheckError + u'"' + errorText + u'"');
    // The check stays queued and fCTDBStartCTDB stays set, so a later retry can still confirm the
    // task.
    SetQueueProgress(kReceive, false);
}

// Any reply counts as an answer, even a refusal, and takes the upload out of the queue. Only a
// failed request, reported to SendOnError, is sent again.
void TCTDB::SendOnReturnResult(const QString& httpResult)
{
    if (httpResult.contains(QStringLiteral("Thank you Tolmo!"))) {
        OutputText(kUploaded);
    } else if (httpResult.contains(QStringLiteral("Session deleted"))) {
        OutputText(kTicketDeleted);
    } else {
        OutputText(kRefused);
    }
    FinishUpload(true);
}

void TCTDB::SendOnError(const QString& errorText)
{
    OutputText(kUploadError + u'"' + errorText + u'"');
    FinishUpload(false);
}

bool TCTDB::FinishUpload(bool success)
{
    const int index = AnsweredItem(kSend);
    // Determined before SetQueueProgress, which may remove the item and always clears the
    // connection's running id.
    const bool current = index >= 0 && fQueue[index].Id == fCurrentUpload && fCurrentUpload != 0;
    SetQueueProgress(kSend, success);
    // An older task's upload, answered late, leaves the task now running alone.
    if (current) {
        // Done after a failure too. The queued item carries its own copy of the ticket and
        // results, so the retry does not need the task state.
        ClearVariables();
    }
    return current;
}

// --- the queue ---

int TCTDB::CreateNewQueueItem(int modus)
{
    fTimerQueue.Stop();
    TCTDBQueueItem item;
    item.Modus = modus;
    item.Progress = TCTDBQueueItem::kProgressFilling;
    item.Id = fNextId++;
    fQueue.append(std::move(item));
    return static_cast<int>(fQueue.size() - 1);
}

void TCTDB::AddQueueParam(int index, const QString& name, const QString& value)
{
    fQueue[index].Params.append({name, value});
}

void TCTDB::StartQueueItem(int index)
{
    fQueue[index].Progress = TCTDBQueueItem::kProgressWaiting;
    if (fQueue[index].Modus == TCTDBQueueItem::kModusUpload) {
        // Stored before the request goes out, so the upload is already in the file if the program
        // ends while waiting for the answer.
        PersistUploads();
    }
    WorkQueue();
}

void TCTDB::WorkQueue()
{
    fTimerQueue.Stop();
    // One request at a time per connection, so every answer is known to belong to its request.
    for (const TConnection connection : {kReceive, kSend}) {
        if (fRunning[connection] != 0) {
            continue;
        }
        // Takes the first item of this kind that is due. A failed upload still waiting for its
        // retry is passed over and does not hold up later ones.
        const auto waiting = std::find_if(fQueue.begin(), fQueue.end(), [this, connection](const TCTDBQueueItem& item) {
            const TConnection own = item.Modus == TCTDBQueueItem::kModusCheck ? kReceive : kSend;
            return item.Progress == TCTDBQueueItem::kProgressWaiting && own == connection && RetryDue(item);
        });
        if (waiting == fQueue.end()) {
            continue;
        }
        // Progress and running id are set before the request, because a handler called from within
        // it finds its item through fRunning.
        waiting->Progress = TCTDBQueueItem::kProgressRunning;
        fRunning[connection] = waiting->Id;
        const THTTPParams params = waiting->Params;
        TWebConnect& web = Connection(connection);
        for (const THTTPParamItem& param : params) {
            web.AddParam(param.ParamName, param.ParamValue);
        }
        if (IsPlainHttp(fServiceUrl) && !fPlainHttpNamed) {
            // Named once per client, however many requests follow.
            fPlainHttpNamed = true;
            OutputText(QStringLiteral("[Warning] The task database is reached without encryption (plain HTTP): ") +
                       fServiceUrl);
        }
        // May answer at once (no address): the handlers run inside this call.
        web.HTTPRequest(fServiceUrl.trimmed(), true);
    }
    if (!fQueue.isEmpty()) {
        fTimerQueue.Start();
    }
}

// With RetryTick 50 and a tick count of 4294967290 the difference is -56 as a signed number, so
// the item is not yet due, although the count is numerically larger.
bool TCTDB::RetryDue(const TCTDBQueueItem& item) const
{
    // Signed difference: right across the wrap of the tick count.
    return !item.Delayed || static_cast<std::int32_t>(fClock.tickCount() - item.RetryTick) >= 0;
}

// Searches by id and not by position, since items may have been removed while the request was
// under way.
int TCTDB::AnsweredItem(TConnection connection) const
{
    const std::uint64_t id = fRunning[connection];
    for (qsizetype i = 0; id != 0 && i < fQueue.size(); ++i) {
        if (fQueue[i].Id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Frees the connection in every case. When the item was dropped meanwhile, success has no effect
// and only the timer is restarted, so that the next waiting request can go out.
void TCTDB::SetQueueProgress(TConnection connection, bool success)
{
    fTimerQueue.Stop();
    const int index = AnsweredItem(connection);
    fRunning[connection] = 0;
    if (index >= 0) {
        const bool upload = fQueue[index].Modus == TCTDBQueueItem::kModusUpload;
        if (success) {
            fQueue.removeAt(index);
            fTimerQueue.SetInterval(kQueueIntervalMs);
        } else {
            fQueue[index].Progress = TCTDBQueueItem::kProgressWaiting;
            fQueue[index].Delayed = true;
            // The timer is shared by both kinds, and another request's success sets it back to one
            // second. The item's own tick keeps its minute: after a failure at tick 5000 it is
            // passed over until 65000.
            fQueue[index].RetryTick = fClock.tickCount() + kRetryIntervalMs;
            fTimerQueue.SetInterval(kRetryIntervalMs);
        }
        if (upload) {
            PersistUploads();
        }
    }
    fTimerQueue.Start();
}

// A check already running is removed as well. Its id stays in fRunning, so the connection remains
// busy until the old answer arrives and is discarded; only then does the next check go out.
void TCTDB::ClearReceiveQueue()
{
    // Waiting checks belong to the task that ends; waiting uploads are results still owed, kept.
    fQueue.removeIf([](const TCTDBQueueItem& item) { return item.Modus == TCTDBQueueItem::kModusCheck; });
}

void TCTDB::PersistUploads()
{
    TCTDBQueue uploads;
    for (const TCTDBQueueItem& item : fQueue) {
        // Running uploads are included because their answer may never come. Checks are left out,
        // as they mean nothing after a restart.
        if (item.Modus == TCTDBQueueItem::kModusUpload && (item.Progress == TCTDBQueueItem::kProgressWaiting ||
                                                           item.Progress == TCTDBQueueItem::kProgressRunning)) {
            uploads.append(item);
        }
    }
    if (!fQueueFile.Store(this, uploads)) {
        OutputText(QStringLiteral("[Error] The waiting Condor-Club uploads could not be saved in ") +
                   fQueueFile.FileName());
    }
}

void TCTDB::OutputText(const QString& text) const
{
    // Calls a copy, so the handler may replace OnText while it runs.
    if (const auto onText = OnText) {
        onText(text);
    }
}

// Creates the connection on first use and sets its handlers once. They capture this, which holds
// because the client owns the connection.
TWebConnect& TCTDB::Connection(TConnection connection)
{
    std::unique_ptr<TWebConnect>& web = fWebConnect[connection];
    if (!web) {
        web = std::make_unique<TWebConnect>(fCaFile);
        web->SetTimeout(fTimeout);
        if (connection == kReceive) {
            web->OnReturnResult = [this](const QString& result) { ReceiveOnReturnResult(result); };
            web->OnError = [this](const QString& error) { ReceiveOnError(error); };
        } else {
            web->OnReturnResult = [this](const QString& result) { SendOnReturnResult(result); };
            web->OnError = [this](const QString& error) { SendOnError(error); };
        }
    }
    return *web;
}
