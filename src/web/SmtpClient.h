#pragma once

#include <QString>

class TMailMessage;

// Sends one message per call to a mail server. With RequireTls the connection is upgraded by STARTTLS
// before the login and the message; a server that does not offer it, or whose certificate does not
// verify for its name, gets nothing.
class TSmtpClient
{
public:
    struct TServer
    {
        QString Host;
        int Port = 25;
        QString HeloName;
        QString Username;
        QString Password;
        bool RequireTls = false;
        // Certificates to trust besides the system's; empty for the system's alone.
        QString CaFile;
    };

    explicit TSmtpClient(TServer server) : fServer(std::move(server)) {}

    // False with ErrorText set when the message was not accepted.
    bool Send(const TMailMessage& message);
    const QString& ErrorText() const { return fError; }

private:
    TServer fServer;
    QString fError;
};
