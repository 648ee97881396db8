#pragma once

#include "settings/Configuration.h"
#include "web/FtpClient.h"

#include <QString>

#include <functional>

// One delivery of a task's log and race result, by mail and to the FTP folder as the settings say. It
// runs away from the interface thread; every step is reported through the given writer, in order. A
// failing channel is reported and ends only itself.
class TLogDeliveryJob
{
public:
    struct TFiles
    {
        QString Logfile;
        QString RaceResultFile;
        // The mail subject with its placeholders already replaced.
        QString Subject;
    };

    TLogDeliveryJob(TLogfileConfig config, TFiles files, QString caFile, std::function<void(const QString&)> report);

    void Run();

    // The recipient rule: the parts between ";" that hold an at sign.
    static QStringList Recipients(const QString& recipientText);

    bool DoFTPDirectoryWork(TFtpClient& ftp);
    bool ChangeFTPDir(TFtpClient& ftp, const QString& directory);
    // The name as the server spells it, which may differ in letter case, when such an item exists;
    // nothing when the folder cannot be listed.
    static std::optional<std::optional<QString>> FTPElementExists(TFtpClient& ftp, const QString& name,
                                                                  TFtpClient::ItemType type);

private:
    bool Sends(LogSendOption channel) const;
    void SendMail();
    void AddFileToMail(class TMailMessage& message, const QString& file, const QString& line) const;
    void UploadFiles();
    bool UploadIfExists(TFtpClient& ftp, const QString& file);
    void ReportError(const QString& what, const QString& messageLabel, const QString& errorText);

    TLogfileConfig fConfig;
    TFiles fFiles;
    QString fCaFile;
    std::function<void(const QString&)> fReport;
};
