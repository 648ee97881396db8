#pragma once

#include "web/HttpClient.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

// Fetches web pages by GET on a worker thread, one address after the other until one answers with
// what the caller accepts; the outcome comes back on the thread that created the object. One fetch at a
// time. Destroying the object cancels a running fetch and waits for its worker; nothing is reported then.
class TPageFetch final : public QObject
{
public:
    struct TResult
    {
        // The accepted page's text (see TWebConnect::ResultText); empty when none was accepted.
        QString Text;
        bool Accepted = false;
        // The last transfer's error when no page was accepted and the last address did not answer.
        QString Error;
    };

    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};
    static inline const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/3.0 (compatible; PENDREL)");
    static inline const QByteArray kAccept = QByteArrayLiteral("text/html, */*");

    explicit TPageFetch(const QString& caFile = {}, QObject* parent = nullptr);
    ~TPageFetch() override;

    std::function<void(const TResult&)> OnFinished;

    // accept runs on the worker: it must only look at the text. False, and nothing started, while a
    // fetch runs.
    bool Fetch(const QStringList& urls, std::function<bool(const QString& text)> accept);
    bool Running() const { return fRunning; }
    void SetTimeout(std::chrono::milliseconds timeout) { fClient.SetTimeout(timeout); }

private:
    void Finish(const TResult& result);

    THttpClient fClient;
    std::thread fWorker;
    bool fRunning = false;
};
