/*
 * Hands each accepted request to a job with its own copy of the settings, runs it on one worker
 * thread and queues what it reports through a single receiver object. The spacing timer starts
 * when a job is handed over and stops itself when it fires, so its running state doubles as the
 * refusal flag. A refused request writes a status line but does not call fOnDelivered.
 */
#include "supervision/LogDelivery.h"

#include "supervision/LogDeliveryJob.h"

TLogDelivery::TLogDelivery(TParts parts)
    : fParts(std::move(parts)), tmrMailSave(fParts.Clock, kSpacingMs, [this] { tmrMailSave.Stop(); })
{
    fWorker.setMaxThreadCount(1);
}

TLogDelivery::~TLogDelivery()
{
    fWorker.waitForDone();
}

void TLogDelivery::SendLogfiles(const QString& logFile, const QString& raceResultFile)
{
    const TLogfileConfig& config = fParts.Settings();
    // Without any delivery configured there is nothing to skip, and so nothing to say.
    if (config.SendOption < 1 || config.SendOption > 3) {
        // Called before SendLogfiles returns, so a caller that waits for the end of a delivery is
        // not left hanging.
        if (fOnDelivered) {
            fOnDelivered();
        }
        return;
    }
    if (tmrMailSave.Enabled()) {
        fParts.WriteStatus(
            QStringLiteral("[Error] Email/FTP of the logfiles skipped because it was tried to send them to fast."));
        return;
    }
    fParts.WriteStatus(QStringLiteral("Pendrel: ") + logFile);
    fParts.WriteStatus(QStringLiteral("RaceResult: ") + raceResultFile);
    auto job = std::make_shared<TLogDeliveryJob>(
        config, TLogDeliveryJob::TFiles{logFile, raceResultFile, fParts.FullFilename(config.Subject)},
        fCaFile,
        [this, write = fParts.WriteStatus](const QString& line) { Post([write, line] { write(line); }); });
    fWorker.start([this, job] {
        job->Run();
        // Queued to the same receiver after the job's own lines, which is what puts it behind
        // them.
        Post([this] {
            if (fOnDelivered) {
                fOnDelivered();
            }
        });
    });
    tmrMailSave.Start();
}

void TLogDelivery::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(&fReceiver, std::move(call), Qt::QueuedConnection);
}
