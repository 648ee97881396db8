/*
 * Runs the work on a std::thread and queues its end to a QObject owned by the creating thread, so
 * fRunning is only touched there.
 */
#include "orchestration/WorkerPass.h"

#include <QMetaObject>

TWorkerPass::TWorkerPass() : fContext(std::make_unique<QObject>()) {}

TWorkerPass::~TWorkerPass()
{
    // Set before the join, so that work watching Stopping can end early.
    fStopping = true;
    if (fThread.joinable()) {
        fThread.join();
    }
    // Freeing the context drops a hand-over still queued for it.
    fContext.reset();
}

bool TWorkerPass::Start(std::function<void()> work, std::function<void()> done)
{
    if (fRunning) {
        return false;
    }
    // A finished thread stays joinable, and assigning over it would terminate the program.
    if (fThread.joinable()) {
        fThread.join();
    }
    fRunning = true;
    QObject* context = fContext.get();
    fThread = std::thread([this, context, work = std::move(work), done = std::move(done)]() mutable {
        work();
        QMetaObject::invokeMethod(
            context,
            [this, done = std::move(done)] {
                // Cleared first, so that done may call Start again.
                fRunning = false;
                done();
            },
            Qt::QueuedConnection);
    });
    return true;
}
