#pragma once

#include "web/HttpClient.h"
#include "web/VersionInformation.h"

#include <QObject>
#include <QString>

#include <functional>
#include <thread>

// One check for a newer version of the program: the maker's version page is fetched on a worker thread
// and judged on the thread that started the check, where the result is reported. Destroying the check
// cancels a running fetch and waits for the worker; no result is reported afterwards.
class TOnlineVersionCheck final : public QObject
{
public:
    struct TResult
    {
        // Empty when the check succeeded.
        QString Error;
        bool Higher = false;
        TVersionInformation Information;
    };

    static inline const QString kUserAgent = QStringLiteral("Mozilla/3.0 (compatible; Skyroster)");
    static inline const QString kNoVersionError = QStringLiteral("Could not extract version information!");
    static inline const QString kMissingUrlError = QStringLiteral("URL is missing!");
    // The page is a few lines; anything far larger is not the page.
    static constexpr qint64 kReplySizeLimit = 256 * 1024;
    static constexpr std::chrono::milliseconds kTimeout{30000};

    // ownVersion: "a.b.c.d" of the running program. caFile: see THttpClient.
    explicit TOnlineVersionCheck(QString ownVersion, const QString& caFile = {}, QObject* parent = nullptr);
    ~TOnlineVersionCheck() override;

    // Called once per check, on the thread that started it; with an empty URL at once, inside StartCheck.
    std::function<void(const TResult&)> OnFinished;

    // One check at a time: false, and nothing started, while one runs.
    bool StartCheck(const QString& updateUrl);
    bool Running() const { return fRunning; }
    const QString& OwnVersion() const { return fOwnVersion; }

    // The judgement of a fetched reply, apart from the fetching.
    static TResult Evaluate(const THttpClient::TReply& reply, const QString& ownVersion);

private:
    void Finish(const TResult& result);

    QString fOwnVersion;
    THttpClient fClient;
    std::thread fWorker;
    bool fRunning = false;
};
