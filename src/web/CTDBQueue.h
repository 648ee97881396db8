#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// One form field of a task database request.
struct THTTPParamItem
{
    QString ParamName;
    QString ParamValue;
    bool operator==(const THTTPParamItem&) const = default;
};
using THTTPParams = QList<THTTPParamItem>;

// One request of the task database client's queue.
struct TCTDBQueueItem
{
    static constexpr int kModusUpload = 0;
    static constexpr int kModusCheck = 1;
    static constexpr int kProgressWaiting = 0;
    static constexpr int kProgressDone = 1;
    static constexpr int kProgressRunning = 2;
    static constexpr int kProgressFilling = 4;

    THTTPParams Params;
    int Modus = kModusUpload;
    int Progress = kProgressFilling;
    // Tells the answer of a request from a later one; never stored.
    std::uint64_t Id = 0;
    // A failed request waits for its retry until this tick count; never stored.
    bool Delayed = false;
    std::uint32_t RetryTick = 0;
};
using TCTDBQueue = QList<TCTDBQueueItem>;
