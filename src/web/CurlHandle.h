#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

using CURL = void;

// One libcurl easy handle with the settings every transfer of ours shares: TLS 1.2 or newer, the peer's
// certificate and host name always verified (optionally against a CA file of the operator's choice),
// bounded connect time, and the library's own error text kept for the status memo.
class TCurlHandle
{
public:
    explicit TCurlHandle(const QString& caFile = {});
    ~TCurlHandle();
    TCurlHandle(const TCurlHandle&) = delete;
    TCurlHandle& operator=(const TCurlHandle&) = delete;

    CURL* get() const { return fCurl; }
    // Runs the transfer; false with ErrorText set when it failed.
    bool Perform();
    const QString& ErrorText() const { return fError; }

    static QByteArray PercentEncoded(const QString& text);

private:
    CURL* fCurl;
    QByteArray fCaFile;
    char fErrorBuffer[256] = {};
    QString fError;
};
