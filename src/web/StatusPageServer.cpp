/*
 * Answers one HTTP request per connection from the Qt event loop. Accept wraps each new socket in
 * a TConnection, Read feeds its bytes to the parser, Respond checks the token and picks the
 * content, Answer writes it, and Drop removes the connection once its socket has disconnected. The
 * Deadline timer bounds first the wait for the request and then the sending of the answer; the
 * Answered flag tells these two phases apart.
 */
#include "web/StatusPageServer.h"

#include "web/HttpRequestParser.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// One accepted client. The signal handlers keep a bare pointer to it, so fConnections holds it by
// unique_ptr: its address stays the same when the vector grows. Answered is set once and not
// reset, so a connection carries a single request.
struct TStatusPageServer::TConnection
{
    std::unique_ptr<QTcpSocket> Socket;
    THttpRequestParser Parser;
    QTimer Deadline;
    bool Answered = false;
};

namespace {

// Gives the phrase of the status line and also the short body for a request the parser rejects. A
// status not listed goes out as "Error".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK"_ba;
    case 400:
        return "Bad Request"_ba;
    case 401:
        return "Unauthorized"_ba;
    case 404:
        return "Not Found"_ba;
    case 405:
        return "Method Not Allowed"_ba;
    case 408:
        return "Request Timeout"_ba;
    case 413:
        return "Content Too Large"_ba;
    case 414:
        return "URI Too Long"_ba;
    case 431:
        return "Request Header Fields Too Large"_ba;
    case 503:
        return "Service Unavailable"_ba;
    default:
        return "Error"_ba;
    }
}

bool isLoopback(const QHostAddress& address) { return address.isLoopback(); }

} // namespace

TStatusPageServer::TStatusPageServer(QObject* parent) : QObject(parent) {}

TStatusPageServer::~TStatusPageServer() { Stop(); }

// The checks run from the address to the token. A token that is set must be long enough even on a
// loopback address; only there may it be left empty.
QString TStatusPageServer::Refusal(const TOptions& options)
{
    QHostAddress address;
    if (!address.setAddress(options.Address.trimmed())) {
        return u"the address \"%1\" is no IP address"_s.arg(options.Address);
    }
    const QString& token = options.Token.Reveal();
    if (!token.isEmpty() && token.size() < kMinimumTokenLength) {
        return u"the access token is shorter than %1 characters (128 bits)"_s.arg(kMinimumTokenLength);
    }
    if (!isLoopback(address) && token.isEmpty()) {
        return u"an address other than 127.0.0.1 needs an access token, or anyone on the network could read the "
               "page"_s;
    }
    return {};
}

// 16 bytes are filled as four 32-bit numbers from the operating system's random source. As hex
// they make 32 characters, just the kMinimumTokenLength that Refusal asks for.
QString TStatusPageServer::NewAccessToken()
{
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

QString TStatusPageServer::Start(const TOptions& options)
{
    // A server already running ends first, even when the new options are then refused or the port
    // cannot be had.
    Stop();
    if (QString refusal = Refusal(options); !refusal.isEmpty()) {
        return refusal;
    }
    // Accept, Authorized and Answer read fOptions later, so the options are stored before
    // listening begins.
    fOptions = options;
    fServer = std::make_unique<QTcpServer>();
    fServer->setMaxPendingConnections(kConnectionLimit);
    connect(fServer.get(), &QTcpServer::newConnection, this, [this] { Accept(); });
    if (!fServer->listen(QHostAddress(options.Address.trimmed()), options.Port)) {
        const QString error = fServer->errorString();
        fServer.reset();
        return u"it cannot listen on %1 port %2: %3"_s.arg(options.Address).arg(options.Port).arg(error);
    }
    return {};
}

void TStatusPageServer::Stop()
{
    // A socket that goes reports its end; nothing of this object may hear it any more.
    for (const auto& connection : fConnections) {
        connection->Socket->disconnect(this);
        connection->Deadline.disconnect(this);
    }
    fConnections.clear();
    if (fServer) {
        fServer->close();
        fServer.reset();
    }
}

bool TStatusPageServer::Listening() const { return fServer && fServer->isListening(); }

// This is the port really in use, which differs from the one in the options when that was 0.
quint16 TStatusPageServer::Port() const { return fServer ? fServer->serverPort() : 0; }

void TStatusPageServer::Accept()
{
    while (QTcpSocket* pending = fServer->nextPendingConnection()) {
        std::unique_ptr<QTcpSocket> socket(pending);
        // nextPendingConnection returns a child of the server, which would delete the socket along
        // with itself. Without a parent, the unique_ptr is the one owner.
        socket->setParent(nullptr);
        if (static_cast<int>(fConnections.size()) >= kConnectionLimit) {
            // Too many at once: this one is told so and closed, the others go on.
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            // A refused socket never enters fConnections, so it has to delete itself once it has
            // disconnected.
            QTcpSocket* refused = socket.release();
            connect(refused, &QTcpSocket::disconnected, refused, &QObject::deleteLater);
            continue;
        }
        auto connection = std::make_unique<TConnection>();
        connection->Socket = std::move(socket);
        // The program reads a few kilobytes at most; the socket's own buffer need hold no more.
        connection->Socket->setReadBufferSize(THttpRequestParser::kHeadLimit);
        TConnection* raw = connection.get();
        QTcpSocket* rawSocket = raw->Socket.get();
        connection->Deadline.setSingleShot(true);
        // The first time-out answers 408, and Answer starts the timer again; the second one cuts
        // the connection. With the default of 5 seconds a silent client is gone after about 10.
        // The timer is not restarted when bytes arrive, so a request sent drop by drop gains no
        // time.
        connect(&connection->Deadline, &QTimer::timeout, this, [this, raw] {
            if (!raw->Answered) {
                Answer(*raw, 408, "text/plain"_ba, "Request Timeout\n"_ba, false);
            } else {
                raw->Socket->abort(); // answered, and the peer neither took the answer nor left
            }
        });
        connect(rawSocket, &QTcpSocket::readyRead, this, [this, raw] { Read(*raw); });
        connect(rawSocket, &QTcpSocket::disconnected, this, [this, rawSocket] { Drop(rawSocket); });
        connection->Deadline.start(static_cast<int>(fOptions.RequestTimeout.count()));
        // The connection is stored before the first Read, because Read may answer and close at
        // once, and Drop must then find it in the list.
        fConnections.push_back(std::move(connection));
        // Bytes may have arrived before readyRead was connected, and no further signal need come
        // for them.
        Read(*raw);
    }
}

void TStatusPageServer::Drop(QTcpSocket* socket)
{
    const auto found = std::find_if(fConnections.begin(), fConnections.end(),
                                    [socket](const auto& connection) { return connection->Socket.get() == socket; });
    if (found == fConnections.end()) {
        return;
    }
    // This may run inside a signal of the socket or the timer: both go once control is back in the loop.
    (*found)->Socket->disconnect(this);
    (*found)->Deadline.stop();
    // The queued call does nothing itself; it only keeps the connection alive until the event loop
    // runs it.
    QMetaObject::invokeMethod(this, [connection = std::shared_ptr<TConnection>(std::move(*found))] {}, Qt::QueuedConnection);
    fConnections.erase(found);
}

void TStatusPageServer::Read(TConnection& connection)
{
    if (connection.Answered) {
        connection.Socket->readAll(); // what follows an answered request is not read
        return;
    }
    const QByteArray data = connection.Socket->read(THttpRequestParser::kHeadLimit);
    if (data.isEmpty()) {
        return;
    }
    switch (connection.Parser.Feed(data)) {
    case THttpRequestParser::TState::Incomplete:
        // Bytes already in the socket's buffer need not raise another readyRead, so the next pass
        // is queued. It looks the connection up again, as it may have been dropped by then.
        if (connection.Socket->bytesAvailable() > 0) {
            QMetaObject::invokeMethod(this, [this, socket = connection.Socket.get()] {
                for (const auto& open : fConnections) {
                    if (open->Socket.get() == socket) {
                        Read(*open);
                    }
                }
            }, Qt::QueuedConnection);
        }
        return;
    case THttpRequestParser::TState::Failed:
        // A request that failed to parse has no reliable method, so the answer carries its body
        // and is not treated as HEAD.
        Answer(connection, connection.Parser.ErrorStatus(), "text/plain"_ba,
               reasonPhrase(connection.Parser.ErrorStatus()) + '\n', false);
        return;
    case THttpRequestParser::TState::Complete:
        Respond(connection);
        return;
    }
}

bool TStatusPageServer::Authorized(const TConnection& connection) const
{
    const QByteArray expected = fOptions.Token.Reveal().toUtf8();
    // Start refuses an empty token for other than loopback addresses, so only a loopback server
    // gets here without one.
    if (expected.isEmpty()) {
        return true;
    }
    QByteArray given = connection.Parser.QueryValue("token");
    const QByteArray authorization = connection.Parser.Header("authorization");
    // A Bearer header wins over a token in the query, even when the header's token is wrong. The 7
    // is the length of "Bearer " with its space.
    if (authorization.startsWith("Bearer ")) {
        given = authorization.sliced(7).trimmed();
    }
    return ConstantTimeEquals(expected, given);
}

void TStatusPageServer::Respond(TConnection& connection)
{
    const THttpRequestParser& request = connection.Parser;
    const bool headOnly = request.Method() == "HEAD";
    // The token is checked before the path, so a client without it gets 401 for every path and
    // cannot learn which ones exist.
    if (!Authorized(connection)) {
        Answer(connection, 401, "text/plain"_ba, "Unauthorized\n"_ba, headOnly);
        return;
    }
    if (request.Path() == "/status.json") {
        // The snapshot is taken anew for each request; with no handler set the answer is an empty
        // object.
        const QJsonObject status = OnSnapshot ? OnSnapshot() : QJsonObject();
        Answer(connection, 200, "application/json"_ba, QJsonDocument(status).toJson(QJsonDocument::Compact),
               headOnly);
    } else if (request.Path() == "/") {
        Answer(connection, 200, "text/html; charset=utf-8"_ba, PageHtml(), headOnly);
    } else {
        Answer(connection, 404, "text/plain"_ba, "Not Found\n"_ba, headOnly);
    }
}

void TStatusPageServer::Answer(TConnection& connection, int status, const QByteArray& contentType,
                               const QByteArray& body, bool headOnly)
{
    connection.Answered = true;
    // The same bound again for the peer to take the answer.
    connection.Deadline.start(static_cast<int>(fOptions.RequestTimeout.count()));
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    reply += "Content-Type: " + contentType + "\r\n";
    // A HEAD answer also states the length of the body, though the body itself is left out below.
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Cache-Control: no-store\r\n"
             "X-Content-Type-Options: nosniff\r\n"
             "Referrer-Policy: no-referrer\r\n"
             "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; "
             "style-src 'unsafe-inline'; connect-src 'self'\r\n"
             "Connection: close\r\n";
    if (status == 401) {
        reply += "WWW-Authenticate: Bearer\r\n";
    }
    reply += "\r\n";
    if (!headOnly) {
        reply += body;
    }
    connection.Socket->write(reply);
    // disconnectFromHost first sends what is still buffered, so the answer is not cut short.
    if (status < 400) {
        connection.Socket->disconnectFromHost();
    }
    // After a refusal the peer may still be sending (a body, an endless head): closing now would reset
    // the connection and lose the answer on its way. What comes is read and dropped until the peer
    // leaves or the time is up.
}
