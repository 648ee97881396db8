/*
 * Turns each call on the output handler into a line of text in Calls, which tests compare with the
 * sequence they expect. Methods that receive the flight flag go through Record, which marks the
 * line when the flag is set; the others append directly. The wording is part of the expectations
 * in the tests, so changing a prefix or separator here breaks them.
 */
#include "RecordingHandler.h"

using namespace Qt::Literals::StringLiterals;

void TRecordingHandler::UpdateServerList()
{
    Calls << u"UpdateServerList"_s;
}

void TRecordingHandler::ServerlistUpdateJoinTime(int status)
{
    Calls << u"UpdateJoinTime "_s + QString::number(status);
}

void TRecordingHandler::ServerlistUserAdd(const QString& userName, bool flightIsStarted)
{
    Record(u"UserAdd "_s + userName, flightIsStarted);
}

void TRecordingHandler::ServerlistUserDelete(const QString& userName, bool flightIsStarted)
{
    Record(u"UserDelete "_s + userName, flightIsStarted);
}

void TRecordingHandler::ServerlistUserJoined(const QString& userName, bool flightIsStarted)
{
    Record(u"UserJoined "_s + userName, flightIsStarted);
}

void TRecordingHandler::ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted)
{
    Record(u"UserEvent "_s + QString::number(eventNr) + u' ' + userName, flightIsStarted);
}

void TRecordingHandler::ServerlistTalking(const QString& talkingText, const QString& userName,
                                          bool flightIsStarted)
{
    // The name is put before the text, the reverse of the parameters, giving "Talking Tom | Tom:
    // TASKINFO".
    Record(u"Talking "_s + userName + u" | "_s + talkingText, flightIsStarted);
}

void TRecordingHandler::AddEvent(int event, const QString& someText)
{
    Calls << u"AddEvent "_s + QString::number(event) + u' ' + someText;
}

void TRecordingHandler::InfoTextHandling(const QString& textLine, const QString& textCommand)
{
    Calls << u"InfoText "_s + textCommand + u" | "_s + textLine;
}

void TRecordingHandler::VoteForKickHandling(const QString& textLine)
{
    Calls << u"VoteKick "_s + textLine;
}

void TRecordingHandler::CheckForAbuse(const QString& textLine)
{
    Calls << u"Abuse "_s + textLine;
}

void TRecordingHandler::WriteText(const QString& s)
{
    Calls << u"Status "_s + s;
}

void TRecordingHandler::WriteServerOutput(const QString& textLine)
{
    Calls << u"Output "_s + textLine;
}

void TRecordingHandler::RefreshUserCountLabel()
{
    Calls << u"UserCount"_s;
}

void TRecordingHandler::RestartNotTalkingTimer()
{
    Calls << u"QuietTimerRestarted"_s;
}

// Keeps the recorded order and compares from the start of the line with exact letter case. A short
// prefix can match several kinds of call: "User" would find UserAdd, UserEvent and UserCount
// alike.
QStringList TRecordingHandler::Only(const QString& prefix) const
{
    QStringList matching;
    for (const QString& call : Calls) {
        if (call.startsWith(prefix)) {
            matching << call;
        }
    }
    return matching;
}

void TRecordingHandler::Record(const QString& call, bool flightIsStarted)
{
    // The mark goes at the end, so a search by prefix finds the call with or without it.
    Calls << (flightIsStarted ? call + u" [flight]"_s : call);
}
