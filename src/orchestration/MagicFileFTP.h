#pragma once

#include "orchestration/WorkerPass.h"
#include "settings/Configuration.h"

#include <QString>

#include <functional>
#include <memory>

class TFtpClient;

// Fetches the magic file from an FTP folder in the background: one pass per Check, one pass at a time.
// A pass takes "commands.txt" from the remote folder (deleting it there) and puts it into the local folder
// once the previous local one has been read and deleted.
class TMagicFileFTP
{
public:
    static inline const QString kFileName = QStringLiteral("commands.txt");

    // path: the local folder the file goes to.
    TMagicFileFTP(const QString& path, const TMagicFileConfig& options);
    ~TMagicFileFTP();
    TMagicFileFTP(const TMagicFileFTP&) = delete;
    TMagicFileFTP& operator=(const TMagicFileFTP&) = delete;

    // Starts a pass unless one runs or its end has not been handed over yet; a refused Check leaves that
    // pass and its outcome alone.
    void Check();
    bool Running() const { return fPass.Running(); }

    // Raised on the owner's thread after a pass.
    std::function<void(const QString& errorText)> OnError;
    std::function<void()> OnDownloadReadyEvent;

private:
    // On the worker: the failure of the pass, empty after a good one.
    QString Pass();
    QString Fetch();
    QString Failure(const QString& text) const;
    // On the owner's thread, with what the pass found.
    void Finished(const QString& errorText);

    QString fPath;
    TFTPConfig fServer;
    bool fLeaveFTPOpen;
    std::unique_ptr<TFtpClient> myFTP; // used by the worker only
    TWorkerPass fPass;
};
