#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>

// HTTP and HTTPS GET and POST requests on libcurl for all web code of the program. A request blocks the calling
// thread, so callers run it on a worker. TLS is always verified (see TCurlHandle); the reply is held in
// memory and never grows beyond the size limit, so a hostile or broken server cannot exhaust memory.
class THttpClient
{
public:
    struct TReply
    {
        // True when a complete response arrived, whatever its status code.
        bool Received = false;
        // The status code, also of a response whose body was then cut off; 0 when none arrived.
        long Status = 0;
        QByteArray Body;
        // The library's error text when nothing complete arrived.
        QString ErrorText;

        bool IsSuccess() const { return Received && Status >= 200 && Status < 300; }
    };

    static constexpr qint64 kDefaultSizeLimit = 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};

    // caFile: certificates to trust instead of the system's (for tests and private servers).
    explicit THttpClient(const QString& caFile = {});

    void SetSizeLimit(qint64 bytes) { fSizeLimit = bytes; }
    // The whole request, connecting included.
    void SetTimeout(std::chrono::milliseconds timeout) { fTimeout = timeout; }
    void SetUserAgent(const QByteArray& userAgent) { fUserAgent = userAgent; }
    void SetAccept(const QByteArray& accept) { fAccept = accept; }
    // An address already written in printable ASCII goes out byte for byte, without the usual
    // normalising (which would decode percent-encoded letters and digits of a query).
    void SetSendAddressAsGiven(bool asGiven) { fSendAddressAsGiven = asGiven; }

    TReply Get(const QString& url) const;
    // A form sent as the body; redirects are not followed, so the form never goes to another address.
    TReply Post(const QString& url, const QByteArray& body, const QByteArray& contentType) const;

    // May be called from any thread: a running request ends soon with an error, later ones at once.
    void Abort() { fAborted = true; }

private:
    struct TPostBody
    {
        const QByteArray& Body;
        const QByteArray& ContentType;
    };
    TReply Perform(const QString& url, const TPostBody* post) const;

    QString fCaFile;
    qint64 fSizeLimit = kDefaultSizeLimit;
    std::chrono::milliseconds fTimeout = kDefaultTimeout;
    QByteArray fUserAgent;
    QByteArray fAccept;
    bool fSendAddressAsGiven = false;
    std::atomic_bool fAborted = false;
};
