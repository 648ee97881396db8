#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class TMainController;

// Closes every supervised server, then the controller, without blocking the event loop: the servers'
// close operations wait for their windows meanwhile. A server that has not closed when the time is up is
// left as it is, so that the program still ends.
class TOrderlyClose final : public QObject
{
public:
    TOrderlyClose(TMainController& controller, int limitMs, std::function<void()> onDone);
    void Begin();
    // Gives up waiting for the servers (a second signal).
    void Hurry();
    bool Running() const { return fRunning; }

private:
    void Step();
    void Finish();

    TMainController& fController;
    int fLimitMs;
    std::function<void()> fOnDone;
    QTimer fStep;
    qint64 fStartedMs = 0;
    bool fRunning = false;
};
