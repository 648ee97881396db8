#include "orchestration/MagicFileFTP.h"

#include "core/FileFunctions.h"
#include "web/FtpClient.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

TMagicFileFTP::TMagicFileFTP(const QString& path, const TMagicFileConfig& options)
    : fPath(path), fServer(options.FTPConfig), fLeaveFTPOpen(options.LeaveFTPOpen),
      myFTP(std::make_unique<TFtpClient>())
{
}

// The pass is waited for by the worker's own end, before the client goes.
TMagicFileFTP::~TMagicFileFTP() = default;

void TMagicFileFTP::Check()
{
    // The outcome belongs to this pass alone: the worker writes it, the hand-over reads it after the
    // worker is done, and nothing on this thread touches it meanwhile.
    auto errorText = std::make_shared<QString>();
    fPass.Start([this, errorText] { *errorText = Pass(); }, [this, errorText] { Finished(*errorText); });
}

QString TMagicFileFTP::Pass()
{
    const QString error = Fetch();
    // A connection in an unknown state is not reused.
    if (!error.isEmpty() || !fLeaveFTPOpen) {
        myFTP->Disconnect();
    }
    return error;
}

QString TMagicFileFTP::Fetch()
{
    if (!myFTP->Connected()) {
        if (!myFTP->Connect(
                {fServer.Server, fServer.Username.Reveal(), fServer.Password.Reveal(), fServer.Passive})) {
            return Failure(myFTP->ErrorText());
        }
        // The remote folder counts from the server's top folder, not from the login folder.
        if (!myFTP->ChangeToRoot()) {
            return Failure(myFTP->ErrorText());
        }
        for (const QString& level : fServer.RemoteDirectory.split(u'/', Qt::SkipEmptyParts)) {
            if (!myFTP->ChangeDir(level)) {
                return Failure(myFTP->ErrorText());
            }
        }
    }
    const auto items = myFTP->List();
    if (!items) {
        return Failure(myFTP->ErrorText());
    }
    for (auto item = items->crbegin(); item != items->crend(); ++item) {
        if (item->Type != TFtpClient::ItemType::File || item->Name != kFileName) {
            continue;
        }
        const auto content = myFTP->Download(kFileName);
        if (!content) {
            return Failure(myFTP->ErrorText());
        }
        const QString local = QDir(fPath).filePath(kFileName);
        const QString download = local + u".tmp"_s;
        if (!ReplaceFile(download, *content)) {
            return Failure(u"The magic file cannot be written: "_s + download);
        }
        if (!myFTP->Delete(kFileName)) {
            return Failure(myFTP->ErrorText());
        }
        // The interface thread deletes the previous file once it has read it.
        while (QFile::exists(local)) {
            if (fPass.Stopping()) {
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!QFile::rename(download, local)) {
            return Failure(u"The magic file cannot be put in place: "_s + local);
        }
        break;
    }
    return {};
}

QString TMagicFileFTP::Failure(const QString& text) const
{
    return text.isEmpty() ? u"The FTP server %1 did not answer as expected."_s.arg(fServer.Server) : text;
}

void TMagicFileFTP::Finished(const QString& errorText)
{
    if (!errorText.isEmpty()) {
        if (OnError) {
            OnError(errorText);
        }
    } else if (OnDownloadReadyEvent) {
        OnDownloadReadyEvent();
    }
}
