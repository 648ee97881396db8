#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TCurlHandle;

// A session with an FTP server: folders are entered level by level, relative to the login folder or, after
// ChangeToRoot, to the server's top folder "/"; they are listed and created, and files are stored or
// fetched in the current one. One connection is kept for the session,
// protected by TLS (explicit, with the server's certificate verified) whenever the server offers it.
// Every operation returns false (or nothing) on failure with ErrorText set.
class TFtpClient
{
public:
    struct TServer
    {
        // "host" or "host:port".
        QString Host;
        QString Username;
        QString Password;
        bool Passive = true;
        // TLS is used whenever the server offers it; with this set a server that does not is refused.
        bool RequireTls = false;
        // Certificates to trust besides the system's; empty for the system's alone.
        QString CaFile{};
    };
    enum class ItemType { File, Directory, Other };
    struct TItem
    {
        QString Name;
        ItemType Type = ItemType::Other;
    };

    TFtpClient();
    ~TFtpClient();
    TFtpClient(const TFtpClient&) = delete;
    TFtpClient& operator=(const TFtpClient&) = delete;

    bool Connect(const TServer& server);
    bool Connected() const { return fCurl != nullptr; }
    void Disconnect();

    std::optional<QList<TItem>> List();
    bool MakeDir(const QString& name);
    bool ChangeDir(const QString& name);
    // Enters the server's top folder "/", wherever the login left the session; CurrentDir is then empty
    // and counts from there.
    bool ChangeToRoot();
    bool Upload(const QString& localFile, const QString& remoteName);
    std::optional<QByteArray> Download(const QString& remoteName);

    // The levels entered since the login (or since ChangeToRoot), outermost first.
    const QStringList& CurrentDir() const { return fDir; }
    // The levels count from "/", not from the login folder.
    bool FromRoot() const { return fFromRoot; }
    const QString& ErrorText() const { return fError; }

    // One line of a Unix-style detailed listing; nothing for lines that are not items.
    static std::optional<TItem> ParseListLine(const QString& line);

    // Deletes a file in the current folder.
    bool Delete(const QString& remoteName);

private:
    QByteArray Url(const QStringList& levels, const QString& file = {}) const;
    bool Fail(const QString& text);
    bool Run();
    void ResetTransfer();

    TServer fServer;
    std::unique_ptr<TCurlHandle> fCurl;
    QStringList fDir;
    bool fFromRoot = false;
    QString fError;
};
