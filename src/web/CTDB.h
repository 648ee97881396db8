#pragma once

#include "core/ClockTimer.h"
#include "web/CTDBQueue.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Clock;
}
class TCTDBQueueFile;
class TWebConnect;

// The task database client of one server: when a task starts it has the database check the flight plan
// (by its checksum) and keeps the ticket, short name and best scores it answers; after the race it
// uploads the race's results with that ticket. Requests wait in a queue and go out one at a time per
// kind; one that fails is sent again a minute later. Uploads not yet answered are kept in the queue
// file, so neither a restart nor a crash loses them.
class TCTDB
{
public:
    static constexpr std::uint32_t kQueueIntervalMs = 1000;
    static constexpr std::uint32_t kRetryIntervalMs = 60000;
    static inline const QString kUnknownRaceNumber = QStringLiteral("UnknownRaceNumber");

    struct TCheckReply
    {
        QString Ticket;
        QString ShortName;
        QString BestScore;
        QString BestOnlineScore;
    };

    // serviceUrl: the database's request address; caFile: see THttpClient. queueFile: where waiting
    // uploads are kept, shared by the clients of all units; the client takes the uploads it finds there.
    TCTDB(const platform::Clock& clock, TCTDBQueueFile& queueFile, QString serviceUrl, QString caFile = {});
    ~TCTDB();
    TCTDB(const TCTDB&) = delete;
    TCTDB& operator=(const TCTDB&) = delete;

    std::function<void(const QString& text)> OnText;
    std::function<void(const QString& id)> OnValidCTDBTask;

    // Has the database check the flight plan currentFPL, once per task. lastResultfile and lastRaceID:
    // the previous race's; serverCNDR: the server's join link, empty when it is not advertised.
    void StartCTDB(const QString& currentFPL, const QString& serverName, const QString& lastResultfile,
                   const QString& lastRaceID, const QString& serverCNDR);
    // Uploads the race's results (lastResultfile empty: none) when the database confirmed the task.
    void SendCTDB(const QString& lastResultfile, const QString& lastRaceID);
    void ClearVariables();

    bool CTDB() const { return fCTDB; }
    bool CTDBChecked() const { return fCTDBChecked; }
    const QString& CTDBTaskName() const { return fCTDBTaskName; }
    const QString& CTDBTaskShortName() const { return fCTDBTaskShortName; }
    const QString& CTDBBestScore() const { return fCTDBBestScore; }
    const QString& CTDBBestOnlineScore() const { return fCTDBBestOnlineScore; }

    void SetServiceUrl(const QString& serviceUrl) { fServiceUrl = serviceUrl; }
    void SetTimeout(std::chrono::milliseconds timeout);
    // Runs the queue timer when due (the event loop does it too).
    void PollTimers() { fTimerQueue.Poll(); }
    std::uint32_t QueueInterval() const { return fTimerQueue.Interval(); }
    bool QueueTimerRunning() const { return fTimerQueue.Enabled(); }
    // Requests not yet answered, of both kinds.
    int PendingRequests() const { return static_cast<int>(fQueue.size()); }

    // The check's answer as the database writes it: "ticket=", "taskshortname=", "bestscore=" and
    // "bestmpscore=", in this order, each followed by its value.
    static TCheckReply ParseCheckReply(const QString& reply);
    // The flight plan's checksum as the database computes it; empty when there is no such file.
    static QString FlightPlanChecksum(const QString& fileName);
    // A value for the form: as it is when it cannot disturb the form, else percent-encoded.
    static QString FormValue(const QString& value);

private:
    enum TConnection { kReceive = 0, kSend = 1 };

    int CreateNewQueueItem(int modus);
    void AddQueueParam(int index, const QString& name, const QString& value);
    void StartQueueItem(int index);
    void WorkQueue();
    // The answered request of that connection: done, or waiting again for the retry.
    void SetQueueProgress(TConnection connection, bool success);
    void ClearReceiveQueue();
    void PersistUploads();
    void OutputText(const QString& text) const;
    TWebConnect& Connection(TConnection connection);
    // The request the connection's answer belongs to; -1 when it was dropped meanwhile.
    int AnsweredItem(TConnection connection) const;
    bool FillUploadItem(int index, const QString& lastResultfile, const QString& lastRaceID);

    void ReceiveOnReturnResult(const QString& httpResult);
    void ReceiveOnError(const QString& errorText);
    void SendOnReturnResult(const QString& httpResult);
    void SendOnError(const QString& errorText);
    // After an upload's answer: the task's state is reset when it was this task's upload.
    bool FinishUpload(bool success);
    void tmrQueueTimer() { WorkQueue(); }

    bool RetryDue(const TCTDBQueueItem& item) const;

    const platform::Clock& fClock;
    TCTDBQueueFile& fQueueFile;
    QString fServiceUrl;
    QString fCaFile;
    std::chrono::milliseconds fTimeout;

    bool fCTDB = false;
    bool fCTDBChecked = false;
    QString fCTDBTaskName;
    QString fCTDBTaskShortName;
    QString fCTDBBestScore;
    QString fCTDBBestOnlineScore;
    QString fCTDBTaskID;
    QString fCTDBTaskVersion;
    QString fCTDBTaskCRC;
    QString fCTDBTaskTickect;
    bool fCTDBStartCTDB = false;
    bool fCTDBSended = true;
    bool fCTDBSendResultsStarted = false;
    std::uint64_t fCurrentUpload = 0; // the upload of the current task, 0 when none

    TCTDBQueue fQueue;
    std::uint64_t fNextId = 1;
    std::array<std::uint64_t, 2> fRunning{}; // the item each connection carries, 0 when idle
    bool fPlainHttpNamed = false;
    TClockTimer fTimerQueue;
    std::array<std::unique_ptr<TWebConnect>, 2> fWebConnect;
};
