/*
 * Carries out the start words of the command line once, against the controller's list of frames.
 * CheckParameters compares each argument in upper case and passes server starts to StartAllServers
 * or StartOneServer, which skip units with a status of 2 or more. The frame index, not the number
 * the operator typed, goes to StartServer.
 */
#include "StartParameters.h"

#include "orchestration/MainController.h"
#include "supervision/FrameServer.h"

using namespace Qt::Literals::StringLiterals;

namespace {

void log(TMainController& controller, const QString& text)
{
    controller.WriteText(QString(), u"[Startparameter] "_s + text);
}

} // namespace

void TStartParameters::CheckParameters(TMainController& controller)
{
    // An empty list does not set the flag, so arguments set later are still read by the next call.
    if (fCheckedParameters || fArguments.isEmpty()) {
        return;
    }
    fCheckedParameters = true;
    static const QString kStartServer = u"STARTSERVER"_s;
    for (const QString& argument : std::as_const(fArguments)) {
        const QString parameter = argument.toUpper();
        if (parameter == u"STARTALLSERVERS"_s) {
            StartAllServers(controller);
            // Arguments after STARTALLSERVERS are not read; those before it have already taken
            // effect.
            return;
        }
        if (parameter.startsWith(kStartServer)) {
            StartOneServer(controller, parameter.mid(kStartServer.size()).trimmed());
        } else if (parameter == u"STARTFROMRESTART"_s) {
            controller.SetLastRestartTime(controller.Now());
        }
    }
}

void TStartParameters::StartAllServers(TMainController& controller)
{
    log(controller, u"Start all aviable servers"_s);
    auto& frames = controller.FrameList();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].ServerFrame && frames[i].ServerFrame->GetStatus() < 2) {
            controller.StartServer(static_cast<int>(i));
        }
    }
}

void TStartParameters::StartOneServer(TMainController& controller, const QString& number)
{
    bool isNumber = false;
    const int n = number.toInt(&isNumber);
    if (!isNumber) {
        log(controller, u"STARTSERVER contains a invalid number "_s + number);
        return;
    }
    log(controller, u"Start server %1"_s.arg(n));
    auto& frames = controller.FrameList();
    int counted = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The number counts from 1 and passes over frames without a unit. With a unit, an empty
        // frame and a unit, STARTSERVER2 starts frame index 2. Zero and negative numbers match
        // nothing and end in the last message.
        if (!frames[i].ServerFrame || ++counted != n) {
            continue;
        }
        if (frames[i].ServerFrame->GetStatus() > 1) {
            log(controller, u"Server %1 is already running!"_s.arg(n));
        } else {
            controller.StartServer(static_cast<int>(i));
        }
        return;
    }
    log(controller, u"Server %1 did not exists!"_s.arg(n));
}
