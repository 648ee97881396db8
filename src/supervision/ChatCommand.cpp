/*
 * Answers one chat word at a limited rate, with the cool-down timer as the whole state: stopped
 * means ready, running at the normal interval means answered once, running at the longer one means
 * the notice has gone out. Handle steps forward through these states, and Stop, which also runs
 * when the timer ends, goes back to the first.
 */
#include "supervision/ChatCommand.h"

#include "core/TextFunctions.h"

using namespace Qt::Literals::StringLiterals;

TChatCommand::TChatCommand(const platform::Clock& clock, QString word, int servedEvent, int blockedEvent,
                           RaiseEvent raiseEvent)
    : fWord(std::move(word)), fServedEvent(servedEvent), fBlockedEvent(blockedEvent),
      fRaiseEvent(std::move(raiseEvent)), fCoolDown(clock, kNormalIntervalMs, [this] { CoolDownOver(); })
{
}

bool TChatCommand::IsServerLine(const QString& textLine)
{
    return TextBeforeColon(textLine).trimmed().compare(u"Server"_s, Qt::CaseInsensitive) == 0;
}

bool TChatCommand::Asks(const QString& textLine) const
{
    if (IsServerLine(textLine) || !textLine.contains(u':')) {
        return false;
    }
    return TextAfterColon(textLine).startsWith(fWord, Qt::CaseInsensitive);
}

void TChatCommand::Handle(const QString& textLine)
{
    if (!Asks(textLine)) {
        return;
    }
    if (!fCoolDown.Enabled()) {
        fRaiseEvent(fServedEvent, TextBeforeColon(textLine));
        fCoolDown.Start();
    } else if (fCoolDown.Interval() == kNormalIntervalMs) {
        fRaiseEvent(fBlockedEvent, TextBeforeColon(textLine));
        fCoolDown.SetInterval(kBlockedIntervalMs);
        fCoolDown.Start();
    }
}

void TChatCommand::CoolDownOver()
{
    Stop();
}

void TChatCommand::Stop()
{
    fCoolDown.Stop();
    // Without this the next answer would start a 90-second cool-down, and a repeat during it would
    // raise no notice.
    fCoolDown.SetInterval(kNormalIntervalMs);
}
