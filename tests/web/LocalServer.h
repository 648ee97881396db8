#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A mail or FTP server of the tests' own, running on 127.0.0.1 for the life of the object. Its folder
// holds what it serves (FTP) or what it received (mail, one JSON file per message, parsed by Python's
// standard mail parser); the throwaway CA that signed its certificate is kept apart.
class TLocalServer
{
public:
    // script: "smtp_server.py" or "ftp_server.py"; options are passed on.
    explicit TLocalServer(const QString& script, const QStringList& options = {});
    ~TLocalServer();
    TLocalServer(const TLocalServer&) = delete;
    TLocalServer& operator=(const TLocalServer&) = delete;

    int Port() const { return fPort; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(fPort); }
    // FTP: the server's top folder "/"; mail: where the messages go.
    QString Folder() const { return fFolder.path(); }
    // FTP: where the user starts after the login ("/home/pilot"), below Folder() as on many real servers.
    QString LoginFolder() const { return fFolder.filePath(QStringLiteral("home/pilot")); }
    QString CaFile() const { return fCertificates.filePath(QStringLiteral("ca.pem")); }

    // The messages received so far, oldest first.
    QList<QJsonObject> Messages() const;

    // Web server: the POST requests received so far, oldest first (method, path, headers, body), and
    // the answers the next ones get (see http_server.py).
    QList<QJsonObject> Requests() const;
    // Web server: the GET requests received so far, oldest first (path with its query, headers).
    QList<QJsonObject> GetRequests() const;
    void SetReplies(const QJsonArray& replies) const;

private:
    static QList<QJsonObject> JsonLines(const QString& fileName);

    QTemporaryDir fFolder;
    QTemporaryDir fCertificates;
    QProcess fProcess;
    int fPort = 0;
};

// Runs the event loop until the flag is set, giving up after a generous real-time limit.
bool ProcessEventsUntil(const bool& done);
// The same until the condition holds.
bool ProcessEventsUntil(const std::function<bool()>& condition);
