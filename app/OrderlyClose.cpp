/*
 * Calls the controller's CloseServersStep from a timer until it returns true, the time limit
 * passes or Hurry is called. Each of these ends goes through Finish, which stops the timer, closes
 * the controller and calls onDone last.
 */
#include "OrderlyClose.h"

#include "orchestration/MainController.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

TOrderlyClose::TOrderlyClose(TMainController& controller, int limitMs, std::function<void()> onDone)
    : fController(controller), fLimitMs(limitMs), fOnDone(std::move(onDone))
{
    fStep.setInterval(100);
    QObject::connect(&fStep, &QTimer::timeout, this, [this] { Step(); });
}

void TOrderlyClose::Begin()
{
    if (fRunning) {
        return;
    }
    fRunning = true;
    fStartedMs = QDateTime::currentMSecsSinceEpoch();
    fController.WriteText(QString(), u"Closing: every running server is closed first."_s);
    Step();
    // The first step may have finished the close already. Starting the timer regardless would step
    // again and could call FinishClose and onDone a second time.
    if (fRunning) {
        fStep.start();
    }
}

void TOrderlyClose::Hurry()
{
    if (fRunning) {
        fController.WriteText(QString(), u"[Warning] Closing without waiting for the servers any longer."_s);
        Finish();
    }
}

void TOrderlyClose::Step()
{
    if (fController.CloseServersStep()) {
        Finish();
    } else if (QDateTime::currentMSecsSinceEpoch() - fStartedMs > fLimitMs) {
        fController.WriteText(QString(),
                              u"[Warning] Not every server closed in time; they are left running."_s);
        Finish();
    }
}

void TOrderlyClose::Finish()
{
    fStep.stop();
    fRunning = false;
    fController.FinishClose();
    fOnDone();
}
