#pragma once

#include "settings/Configuration.h"
#include "supervision/ClockTimer.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

namespace platform {
class Clock;
}

// A unit's delivery of its task logs by mail and FTP. The transfers run on a worker of their own, one
// delivery after the other, while the unit goes on supervising; their status lines reach the unit's memo
// on the interface thread in the order they were written. Deliveries closer together than the spacing
// are refused, not postponed.
class TLogDelivery
{
public:
    struct TParts
    {
        const platform::Clock& Clock;
        // The settings in force now (a flight plan may override them).
        std::function<const TLogfileConfig&()> Settings;
        // A pattern with its file-name placeholders replaced, as for the mail subject.
        std::function<QString(const QString&)> FullFilename;
        // The unit's status memo.
        std::function<void(const QString&)> WriteStatus;
    };

    static constexpr std::uint32_t kSpacingMs = 30000;

    explicit TLogDelivery(TParts parts);
    ~TLogDelivery();
    TLogDelivery(const TLogDelivery&) = delete;
    TLogDelivery& operator=(const TLogDelivery&) = delete;

    // Starts delivering; an empty race result path means there is none.
    void SendLogfiles(const QString& logFile, const QString& raceResultFile);

    // Certificates to trust for the mail server besides the system's.
    void SetCaFile(const QString& caFile) { fCaFile = caFile; }
    // Called on the interface thread after the last status line of each delivery that was started.
    void SetOnDelivered(std::function<void()> onDelivered) { fOnDelivered = std::move(onDelivered); }

    bool Spacing() const { return tmrMailSave.Enabled(); }
    void PollTimers() { tmrMailSave.Poll(); }

private:
    void Post(std::function<void()> call);

    TParts fParts;
    QString fCaFile;
    std::function<void()> fOnDelivered;
    TClockTimer tmrMailSave;
    // Lives on the interface thread: the worker's reports are queued to it.
    QObject fReceiver;
    // Declared last: it is destroyed first and waits for a running delivery before the receiver goes.
    QThreadPool fWorker;
};
