#pragma once

#include "core/Secret.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

// The read-only status page: "/status.json" with every server's state and "/" with a small page that
// shows the same and refreshes itself. It listens on 127.0.0.1 unless told otherwise; another address
// needs an access token of at least 128 bits, given as "?token=" or as "Authorization: Bearer". Only
// GET and HEAD of those two paths are answered; a request is bounded in size and time, and an error
// answer is a status with a short word, never a detail of the program. Qt's HttpServer module (6.4)
// reads a request of any size with no time limit, so the few lines of HTTP this page needs are parsed
// here, within bounds.
class TStatusPageServer final : public QObject
{
public:
    static constexpr int kMinimumTokenLength = 32; // characters; 32 hex digits are 128 bits
    static constexpr int kConnectionLimit = 16;

    struct TOptions
    {
        QString Address = QStringLiteral("127.0.0.1");
        quint16 Port = 8080; // 0: any free port (tests)
        TSecret Token;       // empty: no token asked (loopback only)
        std::chrono::milliseconds RequestTimeout{5000};
    };

    explicit TStatusPageServer(QObject* parent = nullptr);
    ~TStatusPageServer() override;

    // The status JSON at the moment of a request; called on the interface thread.
    std::function<QJsonObject()> OnSnapshot;

    // Starts listening; the empty text on success, else why not (for the program log).
    QString Start(const TOptions& options);
    void Stop();
    bool Listening() const;
    quint16 Port() const;

    // Why these options may not be used; empty when they may.
    static QString Refusal(const TOptions& options);
    // A fresh token of 128 random bits as 32 hex digits.
    static QString NewAccessToken();
    // The page at "/".
    static const QByteArray& PageHtml();

private:
    struct TConnection;
    void Accept();
    void Read(TConnection& connection);
    void Answer(TConnection& connection, int status, const QByteArray& contentType, const QByteArray& body,
                bool headOnly);
    void Respond(TConnection& connection);
    bool Authorized(const TConnection& connection) const;
    void Drop(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> fServer;
    TOptions fOptions;
    std::vector<std::unique_ptr<TConnection>> fConnections;
};
