#pragma once

#include "LifecycleFixture.h"
#include "TestSupport.h"
#include "supervision/ChatAutomation.h"

#include <QStringList>

#include <memory>

// The chat of a supervision unit on a server that runs a task, on the fake desktop with the virtual
// clock: what the chat types reaches the simulated server, whose output shows the texts it said
// ("Server: ...") and what it did on commands.
class ChatFixture : public LifecycleFixture
{
public:
    using LifecycleFixture::LifecycleFixture;

    // The simulated server answers what was typed into its input box this long after the Enter.
    static constexpr std::uint32_t kReactionMs = 100;

    // Sets up server 0 with the scenario (lines of the simulator's scenario file), starts its flight
    // plan and creates the chat; the pilot list learns of pilots as the server reports them.
    void StartTask(const QString& scenario = {}, const QString& flightPlan = {},
                   QStringList simulatorOptions = {});
    void CreateChat();
    // Pilots of the scenario connect; the pilot list hears of them as from the output.
    void Connect(const QString& name, const QString& id);

    // The server's output lines so far.
    QStringList Output();
    // The output lines that came since the last call (or since the task was started).
    QStringList NewOutput();
    // What the server said as chat since the last call: the lines after "Server: ".
    QStringList NewChat();
    void Wait(std::uint32_t milliseconds, std::uint32_t stepMs = 10) { fTime.RunFor(milliseconds, stepMs); }
    void AutomaticText(int event, const QString& text);

    std::unique_ptr<TChatAutomation> fChat;
    TChatAutomation::Hooks fHooks;
    int fOutputSeen = 0;
    QString fFlightPlan;
};
