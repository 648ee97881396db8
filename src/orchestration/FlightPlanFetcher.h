#pragma once

#include "orchestration/FtpAccess.h"
#include "orchestration/WorkerPass.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class TFtpClient;

// Fetches flight plans from FTP servers for the work list: a ".fpl" with its ".pnd" settings, or a ".sfl"
// list with every flight plan it names, rewritten to name the local copies. The transfers run on a worker
// thread one request after the other; each result is handed back to the owner's thread.
//
// A downloaded file is only ever written inside the download folder, whatever its remote name holds; a
// link found there under its name (or the server's folder name) is replaced, never written through.
// Remote paths count from the server's top folder "/", not from the login folder.
class TFlightPlanFetcher
{
public:
    static inline const QString kFolderName =
        QStringLiteral("Automatical downloaded FTP Content for Pendrel");

    struct TResult
    {
        QString LocalFile;    // empty when nothing usable was fetched
        QStringList Messages; // for the program log, origin "FTP", in order
    };
    using TDone = std::function<void(const TResult&)>;

    // dataFolder: the program's data folder; the downloads go below it.
    explicit TFlightPlanFetcher(const QString& dataFolder);
    ~TFlightPlanFetcher();
    TFlightPlanFetcher(const TFlightPlanFetcher&) = delete;
    TFlightPlanFetcher& operator=(const TFlightPlanFetcher&) = delete;

    void Fetch(const QString& remotePath, const TFtpAccess& access, TDone done);
    bool Busy() const { return fPass.Running() || !fQueue.empty(); }

    const QString& DownloadFolder() const { return fFolder; }
    // The name a remote file gets in the download folder; empty when nothing usable is left of it.
    static QString SafeLocalName(const QString& remoteName);
    // The work of one request, on the calling thread.
    TResult Run(const QString& remotePath, const TFtpAccess& access);

private:
    struct TRequest
    {
        QString RemotePath;
        TFtpAccess Access;
        TDone Done;
    };
    class TSession;

    void StartNext();

    QString fFolder;
    std::deque<TRequest> fQueue;
    TRequest fCurrent;
    TResult fCurrentResult;
    TWorkerPass fPass;
};
