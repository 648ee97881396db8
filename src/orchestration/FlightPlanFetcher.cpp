/*
 * Queues fetch requests and runs them one at a time on a worker, copying flight plans or flight
 * plan lists from an FTP server into a folder per server below the download folder. Fetch appends
 * a request and StartNext hands the front one to the worker pass, whose work is Run. Run opens one
 * session for the whole request, so the files of a list share a connection and its current
 * directory. Remote names pass through SafeLocalName before they become local paths. Messages
 * gather in the request's result, which reaches the caller's callback after the pass ends.
 */
#include "orchestration/FlightPlanFetcher.h"

#include "core/FileFunctions.h"
#include "core/SystemCodePage.h"
#include "core/TextFunctions.h"
#include "web/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

QString AfterLastDelimiter(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

// Only the part before the first dot counts, in any case: "com1.fpl" gives the base "COM1" and
// matches, while "COM10.fpl" has a five-character base and does not.
bool IsDeviceName(const QString& name)
{
    static const QStringList kDevices = {u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s, u"CONIN$"_s, u"CONOUT$"_s};
    // Windows takes the superscript digits one to three for port numbers too ("COM¹").
    static const QString kPortDigits = u"0123456789¹²³"_s;
    const QString base = name.section(u'.', 0, 0).trimmed().toUpper();
    if (kDevices.contains(base)) {
        return true;
    }
    return base.size() == 4 && (base.startsWith(u"COM"_s) || base.startsWith(u"LPT"_s)) &&
           kPortDigits.contains(base[3]);
}

} // namespace

// One connection for the files of one request, in the remote folder of the request's path.
class TFlightPlanFetcher::TSession
{
public:
    // The session keeps a reference to the result and adds its messages there, so the result must
    // outlive it; Run declares the result first for that reason.
    TSession(const TFtpAccess& access, const QString& localFolder, TResult& result)
        : fAccess(access), fLocalFolder(localFolder), fResult(result)
    {
    }
    ~TSession() { fClient.Disconnect(); }

    // The local path of the fetched file; empty on failure (reported unless quiet).
    QString Get(const QString& remotePath, bool quiet)
    {
        // The connection is made on first use and kept for later files. A failed connection or
        // directory change is reported even for a quiet request; quiet mutes only the download
        // message.
        if (!fClient.Connected() && !fClient.Connect(Server())) {
            fResult.Messages << u"Connecting ftp server \"%1\" did not work!"_s.arg(fAccess.Server);
            return {};
        }
        const qsizetype slash = remotePath.lastIndexOf(u'/');
        const QString file = remotePath.mid(slash + 1);
        const QStringList levels =
            slash < 0 ? QStringList() : remotePath.left(slash).split(u'/', Qt::SkipEmptyParts);
        // Files from the same remote folder skip the directory change. The comparison holds only
        // while the client's path counts from the root, hence the FromRoot test.
        const bool there = fClient.FromRoot() && levels == fClient.CurrentDir();
        if (!there && !EnterDirectory(levels)) {
            fResult.Messages << u"Changing ftp directory \"/%1\" did not work!"_s.arg(levels.join(u'/'));
            return {};
        }
        const QString local = LocalPath(file);
        // Without a usable local path nothing is downloaded, and the empty path later selects the
        // matching reason.
        const auto content = local.isEmpty() ? std::nullopt : fClient.Download(file);
        const bool written = content && ReplaceFile(local, *content);
        if (!written) {
            if (!quiet) {
                const QString reason = local.isEmpty() ? u"the name leaves no file name"_s
                                       : !content      ? fClient.ErrorText()
                                                       : u"the local copy cannot be written"_s;
                fResult.Messages << u"Downloading file \"%1\" did not work! Reason: %2"_s.arg(file, reason);
            }
            return {};
        }
        fResult.Messages << u"Downloaded file \"%1\" from FTP server \"%2\"."_s.arg(file, fAccess.Server);
        return local;
    }

private:
    TFtpClient::TServer Server() const
    {
        return {.Host = fAccess.Server,
                .Username = fAccess.Login,
                .Password = fAccess.Password.Reveal(),
                .Passive = fAccess.Passive,
                .CaFile = fAccess.CaFile};
    }

    // The remote path counts from the server's top folder, not from the login folder.
    bool EnterDirectory(const QStringList& levels)
    {
        // Each change starts again at the root, so the levels do not depend on where an earlier
        // file left the connection.
        if (!fClient.ChangeToRoot()) {
            return false;
        }
        for (const QString& level : levels) {
            if (!fClient.ChangeDir(level)) {
                return false;
            }
        }
        return true;
    }

    QString LocalPath(const QString& remoteName) const
    {
        const QString name = SafeLocalName(remoteName);
        // A link in place of the server's folder would lead the download out of the download folder.
        if (name.isEmpty() || !RemoveLink(fLocalFolder) || !QDir().mkpath(fLocalFolder)) {
            return {};
        }
        const QString path = QDir::cleanPath(QDir(fLocalFolder).filePath(name));
        // The slash after the folder matters: with the folder "/d/srv", a path such as
        // "/d/srv2/a.fpl" would otherwise pass as being inside.
        return path.startsWith(QDir::cleanPath(fLocalFolder) + u'/') ? path : QString();
    }

    TFtpAccess fAccess;
    QString fLocalFolder;
    TResult& fResult;
    TFtpClient fClient;
};

TFlightPlanFetcher::TFlightPlanFetcher(const QString& dataFolder)
    : fFolder(QDir(dataFolder).filePath(kFolderName))
{
}

// fPass is declared last and so is destroyed first, while the request and result its worker uses
// still exist.
TFlightPlanFetcher::~TFlightPlanFetcher() = default;

QString TFlightPlanFetcher::SafeLocalName(const QString& remoteName)
{
    QString name = AfterLastDelimiter(remoteName);
    // A drive prefix can remain when no delimiter follows it: "C:Task.fpl" becomes "Task.fpl".
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter()) {
        name.remove(0, 2);
    }
    name = SanitizeFileName(name);
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c == u'"') {
            c = u'-';
        }
    }
    // Trailing dots and blanks vanish from names on the simulator's file system.
    while (name.endsWith(u'.') || name.endsWith(u' ')) {
        name.chop(1);
    }
    if (name.isEmpty()) {
        return {};
    }
    // The underscore takes the name out of the device names, so "con.fpl" is stored as "_con.fpl".
    return IsDeviceName(name) ? u'_' + name : name;
}

void TFlightPlanFetcher::Fetch(const QString& remotePath, const TFtpAccess& access, TDone done)
{
    fQueue.push_back({remotePath, access, std::move(done)});
    StartNext();
}

void TFlightPlanFetcher::StartNext()
{
    // fCurrent and fCurrentResult belong to the running pass, so no new request may be moved into
    // them before it ends.
    if (fPass.Running() || fQueue.empty()) {
        return;
    }
    fCurrent = std::move(fQueue.front());
    fQueue.pop_front();
    fPass.Start([this] { fCurrentResult = Run(fCurrent.RemotePath, fCurrent.Access); },
                [this] {
                    // The callback and result are moved to locals because StartNext may fill
                    // fCurrent with the next request before done is called.
                    const TDone done = std::move(fCurrent.Done);
                    const TResult result = std::move(fCurrentResult);
                    fCurrent = {};
                    fCurrentResult = {};
                    StartNext();
                    if (done) {
                        done(result);
                    }
                });
}

TFlightPlanFetcher::TResult TFlightPlanFetcher::Run(const QString& remotePath, const TFtpAccess& access)
{
    TResult result;
    // Other extensions end here with an empty result: no connection is made and no message is
    // given.
    const QString extension = QFileInfo(remotePath).suffix().toUpper();
    if (extension != u"FPL"_s && extension != u"SFL"_s) {
        return result;
    }
    // The server's name becomes a folder name by the same rules as a file name; "server" stands in
    // when nothing of it remains.
    const QString localFolder = QDir(fFolder).filePath(
        SafeLocalName(access.Server).isEmpty() ? u"server"_s : SafeLocalName(access.Server));
    TSession session(access, localFolder, result);
    result.LocalFile = session.Get(remotePath, false);
    if (result.LocalFile.isEmpty()) {
        return result;
    }
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    const QString remoteFolder = slash < 0 ? QString() : remotePath.left(slash + 1);
    if (extension == u"FPL"_s) {
        // The settings file has the same path with the last three letters exchanged:
        // "/comp/Task.fpl" asks for "/comp/Task.pnd". It is optional, so its absence is neither
        // reported nor a failure of the request.
        session.Get(remotePath.left(remotePath.size() - 3) + u"pnd"_s, true);
        return result;
    }
    // The list names its flight plans; each is fetched from the list's folder and named by its copy.
    const QString list = result.LocalFile;
    // The list as downloaded is moved aside, so that its name holds no list with the remote
    // entries while the plans are fetched.
    const QString copy = list + u".tmp"_s;
    QFile::remove(copy);
    if (!QFile::rename(list, copy)) {
        result.LocalFile.clear();
        return result;
    }
    QByteArray written;
    for (const QString& line : ReadTextFileLines(copy)) {
        const QString name = AfterLastDelimiter(line.trimmed());
        if (name.isEmpty()) {
            continue;
        }
        // The folder in an entry is ignored: "C:\Plans\A.fpl" in "/comp/day.sfl" is fetched as
        // "/comp/A.fpl". A plan that fails is reported and left out, while the remaining ones are
        // still tried.
        const QString local = session.Get(remoteFolder + name, false);
        if (!local.isEmpty()) {
            written += SystemCodePage::encode(QDir::toNativeSeparators(local)) + "\r\n";
        }
    }
    QFile::remove(copy);
    // If no plan could be fetched, the list is written empty and still counts as the result; only
    // a failed write clears LocalFile.
    if (!ReplaceFile(list, written)) {
        result.LocalFile.clear();
    }
    return result;
}
