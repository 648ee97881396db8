#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP delivered to the event loop: the handler only writes one byte into a
// pipe, and the event loop calls onSignal for it, where any work is safe.
class TSignalPipe final : public QObject
{
public:
    explicit TSignalPipe(std::function<void(int signal)> onSignal);
    ~TSignalPipe() override;

private:
    static void handle(int signal);
    void readSignal();

    std::function<void(int)> fOnSignal;
    std::unique_ptr<QSocketNotifier> fNotifier;
};
