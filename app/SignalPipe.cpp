/*
 * Hands Unix signals to the event loop through a socket pair: handle writes the signal number as
 * one byte to gPipe[0], and the notifier on gPipe[1] lets readSignal pass it to the callback. The
 * pair is global because a signal handler is given no object, so one instance at a time can use
 * it.
 */
#include "SignalPipe.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

TSignalPipe::TSignalPipe(std::function<void(int signal)> onSignal) : fOnSignal(std::move(onSignal))
{
    // Without the pair no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0) {
        return;
    }
    ::fcntl(gPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(gPipe[1], F_SETFL, O_NONBLOCK);
    fNotifier = std::make_unique<QSocketNotifier>(gPipe[1], QSocketNotifier::Read);
    QObject::connect(fNotifier.get(), &QSocketNotifier::activated, this, [this] { readSignal(); });
    struct sigaction action = {};
    action.sa_handler = &TSignalPipe::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

TSignalPipe::~TSignalPipe()
{
    // The default actions return before the descriptors are closed, so that handle no longer
    // writes to them.
    for (const int signal : kSignals) {
        std::signal(signal, SIG_DFL);
    }
    fNotifier.reset();
    for (int& end : gPipe) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void TSignalPipe::handle(int signal)
{
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const auto written = ::write(gPipe[0], &number, 1);
}

void TSignalPipe::readSignal()
{
    char number = 0;
    // One wake-up may stand for several signals; the non-blocking read ends the loop once the pair
    // is empty.
    while (::read(gPipe[1], &number, 1) == 1) {
        fOnSignal(number);
    }
}
