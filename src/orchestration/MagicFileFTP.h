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

    // Starts a pass unless one runs.
    void Check();
    bool Running() const { return fPass.Running(); }

    // Raised on the owner's thread after a pass.
    std::function<void(const QString& errorText)> OnError;
    std::function<void()> OnDownloadReadyEvent;

private:
    void Pass();
    bool Fetch();
    bool Fail(const QString& text);
    void Finished();

    QString fPath;
    TFTPConfig fServer;
    bool fLeaveFTPOpen;
    std::unique_ptr<TFtpClient> myFTP; // used by the worker only
    QString fFTPError;                 // written by the worker, read after the hand-over
    TWorkerPass fPass;
};
