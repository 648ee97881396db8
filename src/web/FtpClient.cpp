/*
 * Runs an FTP session over one reused libcurl handle. The current folder exists only as the list
 * fDir plus the flag fFromRoot; each operation turns them into a full URL, so the server is led
 * there anew each time. An operation checks the session and the name, calls ResetTransfer, sets
 * its own options and ends in Run, which carries libcurl's error text over to fError. That order
 * matters because the handle remembers options from the transfer before.
 */
#include "web/FtpClient.h"

#include "web/CurlHandle.h"

#include <QFile>
#include <QRegularExpression>

#include <curl/curl.h>

#include <optional>

namespace {

// Returning fewer bytes than were offered would make libcurl end the transfer with a write error.
size_t AppendReceived(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Zero tells libcurl the file has ended, so a read error needs the separate abort code or a
// truncated upload would pass as complete.
size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user)
{
    const qint64 read = static_cast<QFile*>(user)->read(buffer, static_cast<qint64>(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

// A name that a server would take as something else: a path, or a second command after a line break.
bool IsPlainName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\x00-\\x1F\\x7F]"));
    return !name.isEmpty() && name != u"." && name != u".." && !unsafe.match(name).hasMatch();
}

// The host goes into the URL without encoding, so characters such as '/' or '@', which would begin
// another part of the URL, must not match. Only the characters are checked, not the form:
// "host:2121" passes.
bool IsPlainHost(const QString& host)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.\\-\\[\\]:]+$"));
    return plain.match(host).hasMatch();
}

// libcurl keeps just the pointer to a command list, so the object must live until the transfer is
// over and the option has been cleared.
class TCommandList
{
public:
    explicit TCommandList(const QByteArray& command) : fList(curl_slist_append(nullptr, command.constData())) {}
    ~TCommandList() { curl_slist_free_all(fList); }
    TCommandList(const TCommandList&) = delete;
    TCommandList& operator=(const TCommandList&) = delete;
    curl_slist* get() const { return fList; }

private:
    curl_slist* fList;
};

} // namespace

TFtpClient::TFtpClient() = default;
TFtpClient::~TFtpClient() = default;

bool TFtpClient::Connect(const TServer& server)
{
    // The old session ends before the new host is checked, so a refused name also leaves the
    // client disconnected.
    Disconnect();
    if (!IsPlainHost(server.Host)) {
        return Fail(QStringLiteral("Not a usable FTP server name: ") + server.Host.simplified());
    }
    fServer = server;
    fCurl = std::make_unique<TCurlHandle>(server.CaFile);
    curl_easy_setopt(fCurl->get(), CURLOPT_USE_SSL,
                     static_cast<long>(server.RequireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // libcurl copies string options, so these local arrays need not outlive the call. Passed as
    // options rather than inside the URL, the name and password need no percent-encoding.
    const QByteArray user = server.Username.toUtf8();
    const QByteArray password = server.Password.toUtf8();
    curl_easy_setopt(fCurl->get(), CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(fCurl->get(), CURLOPT_PASSWORD, password.constData());
    // One CWD is sent per URL level, which matches how Url encodes each level by itself.
    curl_easy_setopt(fCurl->get(), CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(fCurl->get(), CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    if (!server.Passive) {
        // Switches to active mode, where the server opens the data connection; "-" lets libcurl
        // pick the local address.
        curl_easy_setopt(fCurl->get(), CURLOPT_FTPPORT, "-");
    }
    // Logging in is proven by entering the login folder.
    ResetTransfer();
    const QByteArray url = Url({});
    curl_easy_setopt(fCurl->get(), CURLOPT_URL, url.constData());
    // Without a body the transfer stops after login and folder change, and no listing is fetched.
    // ChangeDir and ChangeToRoot test a folder in the same way.
    curl_easy_setopt(fCurl->get(), CURLOPT_NOBODY, 1L);
    if (!Run()) {
        const QString error = fError;
        // Connected() only looks at the pointer, so a handle kept after a failed login would pass
        // for an open session.
        Disconnect();
        fError = error;
        return false;
    }
    return true;
}

// Destroying the handle also closes its connection. The error text is left as it is, so it can
// still be read afterwards.
void TFtpClient::Disconnect()
{
    fCurl.reset();
    fDir.clear();
    fFromRoot = false;
}

// An empty folder gives an empty list, while a failure gives no list at all. Lines that
// ParseListLine does not recognise, such as a "total 12" heading, are left out without an error.
std::optional<QList<TFtpClient::TItem>> TFtpClient::List()
{
    if (!Connected()) {
        Fail(QStringLiteral("Not connected."));
        return std::nullopt;
    }
    ResetTransfer();
    QByteArray listing;
    const QByteArray url = Url(fDir);
    curl_easy_setopt(fCurl->get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(fCurl->get(), CURLOPT_WRITEFUNCTION, AppendReceived);
    curl_easy_setopt(fCurl->get(), CURLOPT_WRITEDATA, &listing);
    if (!Run()) {
        return std::nullopt;
    }
    QList<TItem> items;
    for (const QByteArray& line : listing.split('\n')) {
        if (const auto item = ParseListLine(QString::fromUtf8(line).trimmed())) {
            items.append(*item);
        }
    }
    return items;
}

bool TFtpClient::MakeDir(const QString& name)
{
    if (!Connected()) {
        return Fail(QStringLiteral("Not connected."));
    }
    if (!IsPlainName(name)) {
        return Fail(QStringLiteral("Not a usable folder name: ") + name.simplified());
    }
    // The command runs after the levels of the current folder have been entered: commands sent before
    // that would run wherever the reused connection last stood.
    ResetTransfer();
    // The name is sent as raw UTF-8 in a command line, not percent-encoded as in a URL, which is
    // why IsPlainName has to refuse line breaks beforehand.
    const TCommandList command("MKD " + name.toUtf8());
    const QByteArray url = Url(fDir);
    curl_easy_setopt(fCurl->get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(fCurl->get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(fCurl->get(), CURLOPT_POSTQUOTE, command.get());
    const bool made = Run();
    // ResetTransfer does not touch this option, and the command list is freed on return; left set,
    // the next transfer would read freed memory.
    curl_easy_setopt(fCurl->get(), CURLOPT_POSTQUOTE, nullptr);
    return made;
}

bool TFtpClient::ChangeDir(const QString& name)
{
    if (!Connected()) {
        return Fail(QStringLiteral("Not connected."));
    }
    if (!IsPlainName(name)) {
        return Fail(QStringLiteral("Not a usable folder name: ") + name.simplified());
    }
    ResetTransfer();
    // The new path is built in a copy and becomes fDir only once the server has accepted it, so a
    // failed change leaves the current folder as it was.
    const QStringList levels = QStringList(fDir) << name;
    const QByteArray url = Url(levels);
    curl_easy_setopt(fCurl->get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(fCurl->get(), CURLOPT_NOBODY, 1L);
    if (!Run()) {
        return false;
    }
    fDir = levels;
    return true;
}

bool TFtpClient::ChangeToRoot()
{
    if (!Connected()) {
        return Fail(QStringLiteral("Not connected."));
    }
    ResetTransfer();
    const bool fromRoot = fFromRoot;
    // Url reads this flag, so it has to be set before the URL is built; a failure puts the old
    // value back, and fDir is cleared only after success.
    fFromRoot = true;
    const QByteArray url = Url({});
    curl_easy_setopt(fCurl->get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(fCurl->get(), CURLOPT_NOBODY, 1L);
    if (!Run()) {
        fFromRoot = fromRoot;
        return false;
    }
    fDir.clear();
    return true;
}

bool TFtpClient::Upload(const QString& localFile, const QString& remoteName)
{
    if (!Connected()) {
        return Fail(QStringLiteral("Not connected."));
    }
    if (!IsPlainName(remoteName)) {
        return Fail(QStringLiteral("Not a usable file name: ") + remoteName.simplified());
    }
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(file.errorString());
    }
    ResetTransfer();
    const QByteArray url = Url(fDir, remoteName);
    curl_easy_setopt(fCurl->get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(fCurl->get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(fCurl->get(), CURLOPT_READFUNCTION, ReadFromFile);
    // The callback reads through this pointer while Run is working, so the file object must stay
    // open until Run returns.
    curl_easy_setopt(fCurl->get(), CURLOPT_READDATA, &file);
    curl_easy_setopt(fCurl->get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    return Run();
}

// An empty remote file gives an empty array, which differs from the empty optional of a failure.
std::optional<QByteArray> TFtpClient::Download(const QString& remoteName)
{
    if (!Connected() || !IsPlainName(remoteName)) {
        Fail(Connected() ? QStringLiteral("Not a usable file name: ") + remoteName.simplified()
                         : QStringLiteral("Not connected."));
        return std::nullopt;
    }
    ResetTransfer();
    QByteArray content;
    const QByteArray url = Url(fDir, remoteName);
    curl_easy_setopt(fCurl->get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(fCurl->get(), CURLOPT_WRITEFUNCTION, AppendReceived);
    curl_easy_setopt(fCurl->get(), CURLOPT_WRITEDATA, &content);
    if (!Run()) {
        return std::nullopt;
    }
    return content;
}

// The pattern takes type and permissions, then link count, owner, group, size and three date
// fields; after one more blank the rest is the name, inner spaces included. "lrwxrwxrwx 1 u g 2
// Jan 01 12:00 latest -> v2" has kind 'l', loses its target and becomes "latest" of type Other.
std::optional<TFtpClient::TItem> TFtpClient::ParseListLine(const QString& line)
{
    // "drwxr-xr-x 2 owner group 4096 Jan 01 12:00 name with spaces"
    static const QRegularExpression unixLine(
        QStringLiteral("^([-dl])[-rwxsStTl]{9}\\S*\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\S+\\s(.+)$"));
    const QRegularExpressionMatch match = unixLine.match(line);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QChar kind = match.captured(1).at(0);
    QString name = match.captured(2);
    if (kind == u'l') {
        name = name.section(QStringLiteral(" -> "), 0, 0);
    }
    if (name == u"." || name == u"..") {
        return std::nullopt;
    }
    const ItemType type = kind == u'd' ? ItemType::Directory : kind == u'-' ? ItemType::File : ItemType::Other;
    return TItem{name, type};
}

QByteArray TFtpClient::Url(const QStringList& levels, const QString& file) const
{
    QByteArray url = "ftp://" + fServer.Host.toUtf8() + "/";
    // An encoded slash as the first level makes the transfer library change to "/" first instead of
    // going back to the login folder.
    if (fFromRoot) {
        url += "%2F/";
    }
    for (const QString& level : levels) {
        url += TCurlHandle::PercentEncoded(level) + "/";
    }
    return url + TCurlHandle::PercentEncoded(file);
}

// Returns false so that a bool operation can report and leave in one statement; those returning an
// optional call it and then return nothing themselves.
bool TFtpClient::Fail(const QString& text)
{
    fError = text;
    return false;
}

// The text is copied after a success too, where it is empty, so no old error lingers.
bool TFtpClient::Run()
{
    const bool done = fCurl->Perform();
    fError = fCurl->ErrorText();
    return done;
}

// The handle keeps its options between transfers, and the data pointers of List, Upload and
// Download refer to locals that are gone by now. Each operation therefore starts here, before
// setting what it needs.
void TFtpClient::ResetTransfer()
{
    curl_easy_setopt(fCurl->get(), CURLOPT_NOBODY, 0L);
    curl_easy_setopt(fCurl->get(), CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(fCurl->get(), CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(fCurl->get(), CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(fCurl->get(), CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(fCurl->get(), CURLOPT_READDATA, nullptr);
}

bool TFtpClient::Delete(const QString& remoteName)
{
    if (!Connected()) {
        return Fail(QStringLiteral("Not connected."));
    }
    if (!IsPlainName(remoteName)) {
        return Fail(QStringLiteral("Not a usable file name: ") + remoteName.simplified());
    }
    // Sent after the levels of the current folder were entered: a reused connection may stand anywhere
    // before that.
    ResetTransfer();
    const TCommandList command("DELE " + remoteName.toUtf8());
    const QByteArray url = Url(fDir);
    curl_easy_setopt(fCurl->get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(fCurl->get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(fCurl->get(), CURLOPT_POSTQUOTE, command.get());
    const bool deleted = Run();
    // As in MakeDir, the option must be cleared before the command list is freed.
    curl_easy_setopt(fCurl->get(), CURLOPT_POSTQUOTE, nullptr);
    return deleted;
}
