/*
 * Works through the mail channel and then the FTP channel, each chosen by the settings and each
 * reading the files from disk for itself. The mail path checks server and recipients, builds body
 * and attachments, and sends. The FTP path connects, walks and creates the remote folders one
 * level at a time, and uploads into the folder it has reached. Failures come back as empty
 * optionals or false and are turned into report lines, so neither channel stops the other.
 */
#include "supervision/LogDeliveryJob.h"

#include "core/SystemCodePage.h"
#include "web/MailMessage.h"
#include "web/SmtpClient.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kDefaultSmtpPort = 25;

// Evens out line endings for the mail body: one trailing carriage return is cut from each line,
// and the empty piece after a final line feed is dropped. So "a\r\nb\n" splits into "a", "b" and
// "" and returns as "a\r\nb".
QString FileText(const QByteArray& content)
{
    QStringList lines = SystemCodePage::decode(content).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    if (!lines.isEmpty() && lines.constLast().isEmpty()) {
        lines.removeLast();
    }
    return lines.join(QStringLiteral("\r\n"));
}

// An unreadable file and an empty one differ here: the first gives nothing, the second an empty
// array, so an empty log is still listed in the mail.
std::optional<QByteArray> ReadFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

TLogDeliveryJob::TLogDeliveryJob(TLogfileConfig config, TFiles files, QString caFile,
                                 std::function<void(const QString&)> report)
    : fConfig(std::move(config)), fFiles(std::move(files)), fCaFile(std::move(caFile)), fReport(std::move(report))
{
}

void TLogDeliveryJob::Run()
{
    if (Sends(LogSendOption::Mail)) {
        SendMail();
    }
    if (Sends(LogSendOption::Ftp)) {
        UploadFiles();
    }
}

// The combined option answers true for both channels, so Run needs no case of its own for it.
bool TLogDeliveryJob::Sends(LogSendOption channel) const
{
    const auto option = static_cast<LogSendOption>(fConfig.SendOption);
    return option == channel || option == LogSendOption::MailAndFtp;
}

// Blanks around a part are trimmed and unusable parts are dropped silently: "a@x; b ;c@y" gives
// "a@x" and "c@y". Order and duplicates are kept, and an empty text gives an empty list, which
// SendMail reports.
QStringList TLogDeliveryJob::Recipients(const QString& recipientText)
{
    QStringList recipients;
    for (const QString& part : recipientText.split(u';')) {
        const QString address = part.trimmed();
        // A line break inside a part would smuggle in a header or a recipient: such a part is no address.
        if (address.contains(u'@') && TMailMessage::IsUsableAddress(address)) {
            recipients.append(address);
        }
    }
    return recipients;
}

void TLogDeliveryJob::SendMail()
{
    const TEmailConfig& mail = fConfig.EmailConfig;
    fReport(QStringLiteral("Sending Logfile via Mail."));
    TMailMessage message;
    message.Recipients = Recipients(mail.Recipient);
    if (mail.SMTPServer.trimmed().isEmpty()) {
        fReport(QStringLiteral("Email could not be sent. There is no email server defined."));
        return;
    }
    if (message.Recipients.isEmpty()) {
        fReport(QStringLiteral("Email could not be sent. There is no recipient defined."));
        return;
    }
    message.From = mail.OwnAddress;
    message.Subject = fFiles.Subject;
    message.BodyLines.append(QStringLiteral("This mail contains:"));
    // The race result comes first in body and attachments. A file that cannot be read adds
    // nothing, and the mail goes out even when that is true of both.
    AddFileToMail(message, fFiles.RaceResultFile, QStringLiteral("- ther Dedicated Server RaceResult file"));
    AddFileToMail(message, fFiles.Logfile, QStringLiteral("- the Pendrel logfile"));

    // The port falls back to 25 when it is outside 1 to 65535, so 0 and 70000 both become 25,
    // while 587 is kept.
    TSmtpClient smtp({.Host = mail.SMTPServer.trimmed(),
                      .Port = mail.Port > 0 && mail.Port <= 0xFFFF ? mail.Port : kDefaultSmtpPort,
                      .HeloName = mail.HeloName,
                      .Username = mail.Username.Reveal(),
                      .Password = mail.Password.Reveal(),
                      .RequireTls = mail.UseTSL,
                      .CaFile = fCaFile});
    if (!smtp.Send(message)) {
        ReportError(QStringLiteral("[Error] Could not send the email."), QStringLiteral("[Error] Errormessage: "),
                    smtp.ErrorText());
    }
}

// AttachmentUse selects the form: 0 attaches the file, 1 puts its text into the body, 2 does both.
// With another value the mail only names the file. The attachment carries the raw bytes; only the
// body text goes through decoding and line-ending changes.
void TLogDeliveryJob::AddFileToMail(TMailMessage& message, const QString& file, const QString& line) const
{
    const std::optional<QByteArray> content = ReadFile(file);
    if (!content) {
        return;
    }
    message.BodyLines.append(line);
    if (fConfig.AttachmentUse == 0 || fConfig.AttachmentUse == 2) {
        message.Attachments.append({QFileInfo(file).fileName(), *content});
    }
    if (fConfig.AttachmentUse == 1 || fConfig.AttachmentUse == 2) {
        message.BodyLines.append(QString());
        // Split again because BodyLines holds one entry per line; FileText has joined them with
        // exactly this separator.
        message.BodyLines.append(FileText(*content).split(QStringLiteral("\r\n")));
        message.BodyLines.append(QString());
    }
}

void TLogDeliveryJob::UploadFiles()
{
    const TFTPConfig& config = fConfig.FTPConfig;
    fReport(QStringLiteral("Upload logfile to the FTP server."));
    if (config.Server.trimmed().isEmpty()) {
        fReport(QStringLiteral("Files could not be transfered to the FTP. There is no FTP server defined."));
        return;
    }
    TFtpClient ftp;
    // The chain stops at the first failure, so nothing is uploaded without a connection, and a
    // failed log upload skips the race result. The comma expression discards the result of the
    // folder work: that step reports its own errors, and the upload then goes to whichever folder
    // was reached.
    const bool done = ftp.Connect({.Host = config.Server.trimmed(),
                                   .Username = config.Username.Reveal(),
                                   .Password = config.Password.Reveal(),
                                   .Passive = config.Passive,
                                   .CaFile = fCaFile}) &&
                      (DoFTPDirectoryWork(ftp), true) && UploadIfExists(ftp, fFiles.Logfile) &&
                      UploadIfExists(ftp, fFiles.RaceResultFile);
    if (!done) {
        ReportError(QStringLiteral("[Error] Something goes wrong with the ftp transfer."),
                    QStringLiteral("[Error] Message: "), ftp.ErrorText());
    }
    // Comes after the error report, which still needs the client's error text, and runs after a
    // failed connection too.
    ftp.Disconnect();
}

// A missing file counts as success; otherwise a task without a log would keep its race result from
// being uploaded. The remote name is the bare file name, placed in the current remote folder.
bool TLogDeliveryJob::UploadIfExists(TFtpClient& ftp, const QString& file)
{
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        return true;
    }
    return ftp.Upload(file, QFileInfo(file).fileName());
}

// Takes the path one level at a time, since each level is looked up in the listing of the folder
// entered before it. Empty levels are skipped: "/logs//race/" enters "logs" and then "race",
// starting from the current folder rather than the server's root. The first failing level ends the
// walk, leaving the client in the last folder entered. An empty path or a missing connection
// counts as success.
bool TLogDeliveryJob::DoFTPDirectoryWork(TFtpClient& ftp)
{
    QString directory = fConfig.FTPConfig.RemoteDirectory.trimmed();
    bool result = true;
    if (directory.isEmpty() || !ftp.Connected()) {
        return result;
    }
    while (directory.contains(u'/') && result) {
        const QString level = directory.section(u'/', 0, 0).trimmed();
        if (!level.isEmpty()) {
            result = ChangeFTPDir(ftp, level);
        }
        directory = directory.section(u'/', 1).trimmed();
    }
    if (result && !directory.isEmpty()) {
        result = ChangeFTPDir(ftp, directory);
    }
    return result;
}

// Lists the current folder, creates the directory if it is not there, then enters it. Each of the
// three steps reports its own failure and returns false, so the caller need not report it again.
bool TLogDeliveryJob::ChangeFTPDir(TFtpClient& ftp, const QString& directory)
{
    const auto exists = FTPElementExists(ftp, directory, TFtpClient::ItemType::Directory);
    if (!exists) {
        ReportError(QStringLiteral("[Error] Something goes wrong with the browsing of the current ftp directory."),
                    QStringLiteral("[Error] Message: "), ftp.ErrorText());
        return false;
    }
    if (!*exists && !ftp.MakeDir(directory)) {
        ReportError(QStringLiteral("[Error] Seems that it is not allowed to create a new ftp directory."),
                    QStringLiteral("[Error] Message: "), ftp.ErrorText());
        return false;
    }
    // A folder found in another letter case is entered as the server spells it: a server that tells
    // letter cases apart would refuse the configured spelling.
    if (!ftp.ChangeDir(exists->value_or(directory))) {
        ReportError(QStringLiteral("[Error] Something goes wrong with changing the directory."),
                    QStringLiteral("[Error] Message: "), ftp.ErrorText());
        return false;
    }
    return true;
}

// Three outcomes: an empty outer value when listing failed, an empty inner value when nothing
// matches, and otherwise the listed name. Asked for "Logs", a server listing "logs" yields "logs".
// A match needs the right type too, so a plain file called "logs" does not pass for a folder. The
// first match in the listing wins.
std::optional<std::optional<QString>> TLogDeliveryJob::FTPElementExists(TFtpClient& ftp, const QString& name,
                                                                        TFtpClient::ItemType type)
{
    const auto items = ftp.List();
    if (!items) {
        return std::nullopt;
    }
    const auto found = std::find_if(items->cbegin(), items->cend(), [&](const TFtpClient::TItem& item) {
        return item.Type == type && item.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == items->cend() ? std::optional<QString>() : std::optional<QString>(found->Name);
}

void TLogDeliveryJob::ReportError(const QString& what, const QString& messageLabel, const QString& errorText)
{
    fReport(what);
    fReport(messageLabel + errorText);
}
