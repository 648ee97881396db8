/*
 * Waits for the last server task to end, then closes the servers step by step and asks the system
 * to power off or hibernate. DoButtonAndLabelStuff() judges the units' statuses, stores the action
 * and starts tmrCloseTimer; its tick starts tmrCloseStep, which repeats CloseStep() until the
 * servers are closed or the time is up, and PowerDown() ends the sequence. PollTimers() drives
 * both timers, so nothing here blocks while servers close. The caption is itself the stored choice
 * and is compared as text.
 */
#include "orchestration/PowerAction.h"

#include "core/PowerFunctions.h"
#include "orchestration/MainController.h"
#include "orchestration/MainView.h"
#include "platform/Clock.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TPowerAction::TPowerAction(TMainController& controller, const platform::Clock& clock, platform::Power* power)
    : fController(controller), fClock(clock), fPower(power),
      tmrCloseTimer(clock, kCloseDelayMs, [this] { tmrCloseTimerTimer(); }),
      tmrCloseStep(clock, kCloseStepMs, [this] { CloseStep(); })
{
}

QStringList TPowerAction::Choices()
{
    return {kDontShutdown, kShutdown, kHibernate};
}

void TPowerAction::ChangeShutdownLabel(const QString& s)
{
    fCaption = s;
    if (TMainView* view = fController.View()) {
        view->ShutdownLabelChanged();
    }
}

TPicture TPowerAction::PictureFor(const QString& caption)
{
    if (caption == kHibernate) {
        return TPicture::Hibernate;
    }
    return caption == kShutdown ? TPicture::Shutdown : TPicture::DontShutdown;
}

// Arming and starting take two calls: with kShutdown chosen, a call that finds statuses 2 and 1
// arms the choice, and a later one that finds 1 and 1 starts the sequence. A choice made while no
// status is 2 to 4 therefore starts nothing.
void TPowerAction::DoButtonAndLabelStuff()
{
    // Servers closed because the program itself closes must not power the computer off.
    if (fController.Closing()) {
        return;
    }
    const auto& frames = fController.FrameList();
    const bool running = std::any_of(frames.begin(), frames.end(), [](const TFrameList& entry) {
        return entry.ServerFrame && entry.ServerFrame->GetStatus() >= 2 &&
               entry.ServerFrame->GetStatus() <= 4;
    });
    const bool chosen = fCaption != kDontShutdown;
    if (running) {
        if (chosen) {
            fCanShutdown = true;
        }
        return;
    }
    if (chosen && fCanShutdown) {
        // Derived before the label goes back, since ChangeShutdownLabel() overwrites the caption
        // it is read from.
        fSelectedAction = fCaption == kShutdown ? ActionPowerOff : ActionHibernate;
        ChangeShutdownLabel(kDontShutdown);
        fController.WriteText(QString(), kStartSequence);
        tmrCloseTimer.Start();
    }
    fCanShutdown = false;
}

void TPowerAction::PollTimers()
{
    tmrCloseTimer.Poll();
    tmrCloseStep.Poll();
}

QString TPowerAction::ActionText() const
{
    return fSelectedAction == ActionHibernate ? u"hibernated"_s : u"powered off"_s;
}

void TPowerAction::tmrCloseTimerTimer()
{
    tmrCloseTimer.Stop();
    fController.WriteText(QString(),
                          u"Every server is closed before the computer is %1."_s.arg(ActionText()));
    fCloseStartTick = fClock.tickCount();
    tmrCloseStep.Start();
    // The first attempt is made now, not one step interval later.
    CloseStep();
}

void TPowerAction::CloseStep()
{
    if (!tmrCloseStep.Enabled()) {
        return;
    }
    const bool closed = fController.CloseServersStep();
    const int timeout = fController.Config().Configuration.Timeout;
    // Four times the configured timeout in seconds, but at least 30: a timeout of 5 gives 30000
    // ms, one of 20 gives 80000 ms.
    const std::uint32_t limitMs = static_cast<std::uint32_t>(std::max(30, timeout * 4)) * 1000;
    if (!closed && fClock.tickCount() - fCloseStartTick < limitMs) {
        return;
    }
    // Stopped before the system is asked, so that a later poll cannot enter PowerDown() again.
    tmrCloseStep.Stop();
    if (!closed) {
        fController.WriteText(
            QString(), u"[Warning] Not every server closed in time; the computer is %1 all the same."_s.arg(
                           ActionText()));
    }
    PowerDown();
}

void TPowerAction::PowerDown()
{
    fController.SaveSettings();
    const bool accepted =
        fPower && (fSelectedAction == ActionHibernate
                       ? Hibernate(*fPower)
                       : ShutdownComputer(*fPower, platform::ShutdownAction::PowerOff, true));
    if (!accepted) {
        fController.WriteText(
            QString(), u"[Error] The system refused to have the computer %1 (no right to do so, or its "
                       u"power service cannot be reached); Pendrel keeps running."_s.arg(ActionText()));
        fController.ResumeAfterClose();
        return;
    }
    fController.WriteText(QString(), u"The computer is being %1; Pendrel closes."_s.arg(ActionText()));
    fController.FinishClose();
    if (OnCloseProgram) {
        OnCloseProgram();
    }
}
