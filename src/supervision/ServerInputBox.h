#pragma once

#include "supervision/ClockTimer.h"

#include <QString>
#include <QStringList>

#include <deque>

namespace platform {
class Clock;
class WindowSystem;
} // namespace platform
class TCondorWindow;

// The server's input box, where a confirmed line beginning with "." is a server command and any other
// line is chat that every pilot reads. Lines leave at least 100 ms apart, so that the server has taken
// one with its Enter before the next replaces the box's text, without holding up the program; a text
// given meanwhile waits behind the others, so lines keep their order.
//
// Chat lines are made safe on the way: one that would begin with "." (after the blanks, control, format
// and space characters at its start, which show nothing; a fullwidth or small full stop counts as ".")
// gets a leading "_", so a pilot's name or words never become a command.
class TServerInputBox
{
public:
    static constexpr std::uint32_t kLineSpacingMs = 100;
    static constexpr QChar kCommandMark = u'.';
    static constexpr QChar kNeutralMark = u'_';

    TServerInputBox(platform::WindowSystem& windows, const platform::Clock& clock,
                    const TCondorWindow& window);

    // The server window's input box is known.
    bool Known() const;
    // A command the caller composed, unchanged.
    void SendCommand(const QString& command);
    // Chat lines, each made safe; empty ones are dropped.
    void SendChatLines(const QStringList& lines);
    // One line straight into the box: its text, then Enter.
    void WriteToUserInput(const QString& text);
    // Lines still waiting for their turn.
    qsizetype Waiting() const { return static_cast<qsizetype>(fWaiting.size()); }
    void Poll() { tmrNextLine.Poll(); }

    // The line as chat: control characters become blanks, the invisible characters at its start are
    // dropped with the blanks at both ends, and a leading "." (or a full stop that reads as one) is
    // preceded by the neutral mark.
    static QString SafeChatLine(const QString& line);

private:
    void Send(const QStringList& lines);
    void tmrNextLineTimer();

    platform::WindowSystem& fWindows;
    const TCondorWindow& fWindow;
    std::deque<QString> fWaiting;
    TClockTimer tmrNextLine;
};
