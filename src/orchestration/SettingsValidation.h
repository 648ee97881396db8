#pragma once

#include <QString>

// The number fields of the settings dialog that are checked when the operator leaves them.
enum class TNumberField
{
    CloseServerAfterMinutes,
    ForceClosingBeforeMinutes,
    MailPort,
    PeriodicalTextEveryMinute,
    JoinTimeLimit,
    MaxPing,
    MaxPlayers,
    MinPlayers,
    Timeout,
    UnresponsiveMinutes,
    WordWrap,
    ServerPort,
};

struct TNumberRange
{
    int Minimum;
    int Maximum;
    // Put in when the text is no number.
    int Default;
};

// What leaving a field gives: the value to keep and, when the entry had to be corrected, the text
// that tells the operator why (its title is kFieldErrorTitle).
struct TFieldCheck
{
    int Value = 0;
    QString Text;
    QString Message;
    bool Corrected() const { return !Message.isEmpty(); }
};

inline const QString kFieldErrorTitle = QStringLiteral("Error");

TNumberRange NumberRange(TNumberField field);
// The server port is also a required text: left empty, it says so.
TFieldCheck CheckNumber(TNumberField field, const QString& text);
// The same check for a range of a field of its own.
TFieldCheck CheckNumber(const TNumberRange& range, const QString& text);
// An empty text gives defaultText back with the message; any other text stays.
TFieldCheck CheckRequiredText(const QString& text, const QString& defaultText);
