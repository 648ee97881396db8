#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

class TCompetitionNumbers;

// One row of the CSV log per line of the server-output memo: the time stamp, then for a server event
// the pilot (or "SERVER"), the pilot's competition number (or "EVENT") and what happened, one such
// triplet per matching event; for a chat line the speaker, the speaker's number and the text.
// Fields are separated by ";".
class TCsvEventLog
{
public:
    enum class Kind
    {
        Server, // the triplet names "SERVER" and "EVENT"
        Pilot,  // the triplet names the pilot: the line's text before its first blank, without an ID "(101)"
    };
    enum class Text
    {
        Fixed,           // the event's own text
        Line,            // the server's line
        AfterFirstBlank, // the server's line without the pilot
    };
    struct TEvent
    {
        QStringView Pattern;   // found in the line, letter case minded
        QStringView Excluding; // when not empty and in the line, the event does not match
        Kind EventKind;
        Text CsvTextKind;
        QStringView CsvText = {};
    };

    static std::span<const TEvent> Events();

    explicit TCsvEventLog(const TCompetitionNumbers& numbers) : fNumbers(numbers) {}

    // The row of a memo line; empty for a chat line when only events are saved.
    QString GetCSVForLog(const QString& memoLine, bool saveEventsOnly) const;

    // Appends the event's triplet to the row's fields when the event matches the server's line s.
    bool EventToCSVStr(const QString& s, const TEvent& event, QStringList& fields) const;

    // The field as the row holds it: quoted when it holds a blank, a control character, a quote or
    // the separator; text a spreadsheet would take for a formula is marked as text.
    static QString CsvField(const QString& field);
    static QString JoinFields(const QStringList& fields);

private:
    const TCompetitionNumbers& fNumbers;
};
