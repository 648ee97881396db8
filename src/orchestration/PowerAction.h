#pragma once

#include "orchestration/Picture.h"
#include "supervision/ClockTimer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace platform {
class Clock;
class Power;
} // namespace platform
class TMainController;

// Powers the computer off or hibernates it once every server has finished. The operator (or the work
// list) chooses with the shutdown label; the choice is armed only while a server has a task, and when
// the last one has stopped the program closes its servers in order (host.ini restored), saves the
// settings and then asks the system. When the system refuses, the log says so and the program goes on.
class TPowerAction
{
public:
    enum Action
    {
        ActionPowerOff = 0,
        ActionHibernate = 1,
    };

    static inline const QString kDontShutdown =
        QStringLiteral("The computer won't be closed when all servers are finished.");
    static inline const QString kShutdown =
        QStringLiteral("This computer will be shutdown when all servers are finsihed!");
    static inline const QString kHibernate =
        QStringLiteral("This computer will be hibernate when all servers are finsihed!");
    static inline const QString kStartSequence =
        QStringLiteral("All servers are offline! Start computer shutdown sequence ...");
    static constexpr std::uint32_t kCloseDelayMs = 1000;
    static constexpr std::uint32_t kCloseStepMs = 100;

    // power: none means the system has no power service; every request is then refused.
    TPowerAction(TMainController& controller, const platform::Clock& clock, platform::Power* power);
    TPowerAction(const TPowerAction&) = delete;
    TPowerAction& operator=(const TPowerAction&) = delete;

    // The computer has been asked to power off or hibernate; the program ends now.
    std::function<void()> OnCloseProgram;

    // Shows a choice on the shutdown label (one of the three captions).
    void ChangeShutdownLabel(const QString& s);
    const QString& Caption() const { return fCaption; }
    TPicture Picture() const { return PictureFor(fCaption); }
    static TPicture PictureFor(const QString& caption);
    // The three choices in their menu order.
    static QStringList Choices();

    // Arms the choice while a server has a task and starts the sequence when none has one any longer.
    void DoButtonAndLabelStuff();
    bool CanShutdown() const { return fCanShutdown; }
    int SelectedAction() const { return fSelectedAction; }
    // The sequence has begun: the servers are being closed or the system is being asked.
    bool Running() const { return tmrCloseTimer.Enabled() || tmrCloseStep.Enabled(); }

    void PollTimers();

private:
    void tmrCloseTimerTimer();
    void CloseStep();
    void PowerDown();
    QString ActionText() const;

    TMainController& fController;
    const platform::Clock& fClock;
    platform::Power* fPower;
    QString fCaption = kDontShutdown;
    bool fCanShutdown = false;
    int fSelectedAction = ActionPowerOff;
    std::uint32_t fCloseStartTick = 0;
    TClockTimer tmrCloseTimer;
    TClockTimer tmrCloseStep;
};
