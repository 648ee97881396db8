#include "orchestration/MagicFileFTP.h"

#include "web/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
    fFTPError.clear();
    fPass.Start([this] { Pass(); }, [this] { Finished(); });
}

void TMagicFileFTP::Pass()
{
    if (!Fetch()) {
        // A connection in an unknown state is not reused.
        myFTP->Disconnect();
        return;
    }
    if (!fLeaveFTPOpen) {
        myFTP->Disconnect();
    }
}

bool TMagicFileFTP::Fetch()
{
    if (!myFTP->Connected()) {
        if (!myFTP->Connect(
                {fServer.Server, fServer.Username.Reveal(), fServer.Password.Reveal(), fServer.Passive})) {
            return Fail(myFTP->ErrorText());
        }
        for (const QString& level : fServer.RemoteDirectory.split(u'/', Qt::SkipEmptyParts)) {
            if (!myFTP->ChangeDir(level)) {
                return Fail(myFTP->ErrorText());
            }
        }
    }
    const auto items = myFTP->List();
    if (!items) {
        return Fail(myFTP->ErrorText());
    }
    for (auto item = items->crbegin(); item != items->crend(); ++item) {
        if (item->Type != TFtpClient::ItemType::File || item->Name != kFileName) {
            continue;
        }
        const auto content = myFTP->Download(kFileName);
        if (!content) {
            return Fail(myFTP->ErrorText());
        }
        const QString local = QDir(fPath).filePath(kFileName);
        const QString download = local + u".tmp"_s;
        QSaveFile file(download);
        if (!file.open(QIODevice::WriteOnly) || file.write(*content) != content->size() || !file.commit()) {
            return Fail(file.errorString());
        }
        if (!myFTP->Delete(kFileName)) {
            return Fail(myFTP->ErrorText());
        }
        // The interface thread deletes the previous file once it has read it.
        while (QFile::exists(local)) {
            if (fPass.Stopping()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!QFile::rename(download, local)) {
            return Fail(u"The magic file cannot be put in place: "_s + local);
        }
        break;
    }
    return true;
}

bool TMagicFileFTP::Fail(const QString& text)
{
    fFTPError = text;
    return false;
}

void TMagicFileFTP::Finished()
{
    if (!fFTPError.isEmpty()) {
        if (OnError) {
            OnError(fFTPError);
        }
    } else if (OnDownloadReadyEvent) {
        OnDownloadReadyEvent();
    }
}
