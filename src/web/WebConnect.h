#pragma once

#include "web/HttpClient.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

// Form requests to a web service: the caller collects the form with AddParam and sends it with
// HTTPRequest. Each request runs on a worker thread, one at a time; its outcome comes back on the
// thread that created the object, in the order the requests were made: the reply's text, or an error.
// Destroying the object cancels a running request and waits for its worker; nothing is reported then.
class TWebConnect final : public QObject
{
public:
    static inline const QString kMissingUrlError = QStringLiteral("URL is missing!");
    static inline const QString kPostError = QStringLiteral("POST error");
    static inline const QString kGetError = QStringLiteral("GET error");
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

    // caFile: see THttpClient.
    explicit TWebConnect(const QString& caFile = {}, QObject* parent = nullptr);
    ~TWebConnect() override;

    std::function<void(const QString& errorText)> OnError;
    std::function<void(const QString& httpResult)> OnReturnResult;

    // Appends "name=value" to the next request's form; the value is sent as given.
    void AddParam(const QString& paramName, const QString& paramValue);
    // Sends the collected form (POST) or the URL alone (GET). With an empty URL the error is reported at
    // once, inside this call. A request made while another runs waits for it.
    void HTTPRequest(const QString& url, bool usePost);

    // The whole request, connecting included; a silent server costs this and nothing more.
    void SetTimeout(std::chrono::milliseconds timeout) { fClient.SetTimeout(timeout); }
    bool Running() const { return fRunning; }

    // The reply body as text: 8-bit code page unless a Unicode byte-order mark says otherwise, every
    // line ended by CR LF.
    static QString ResultText(const QByteArray& body);
    // The outcome of one transfer: the error text, empty when the reply is the result.
    static QString ErrorOf(const THttpClient::TReply& reply, bool usePost);

private:
    struct TRequest
    {
        QString Url;
        bool UsePost = false;
        QByteArray Body;
    };
    void StartNext();
    void Finish(const THttpClient::TReply& reply, bool usePost);

    QString fParams;
    THttpClient fClient;
    std::deque<TRequest> fWaiting;
    std::thread fWorker;
    bool fRunning = false;
};
