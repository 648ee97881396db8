#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// One piece of network work at a time on a thread of its own; its end is handed back to the thread that
// owns this object (queued on its event loop), so that the interface thread never waits on the network.
// Freeing the object waits for a running piece and drops a hand-over that has not run yet.
class TWorkerPass
{
public:
    TWorkerPass();
    ~TWorkerPass();
    TWorkerPass(const TWorkerPass&) = delete;
    TWorkerPass& operator=(const TWorkerPass&) = delete;

    // False while a piece is running or its end has not been handed back yet.
    bool Start(std::function<void()> work, std::function<void()> done);
    bool Running() const { return fRunning; }
    // Set while the owner is being freed: long waits of the work give up.
    const std::atomic_bool& Stopping() const { return fStopping; }

private:
    std::unique_ptr<QObject> fContext;
    std::thread fThread;
    bool fRunning = false;
    std::atomic_bool fStopping{false};
};
