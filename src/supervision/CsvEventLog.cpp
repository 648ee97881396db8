/*
 * Turns a memo line into a CSV row. GetCSVForLog cuts off the stamp and asks the interpreter
 * whether the line is an event; an event is run through the whole event table, other lines are
 * split at the speaker's colon. Numbers come from the TCompetitionNumbers object held by
 * reference, which must outlive this one. Fields are gathered unescaped, and quoting happens only
 * when JoinFields puts the row together.
 */
#include "supervision/CsvEventLog.h"

#include "supervision/CompetitionNumbers.h"
#include "supervision/ServerOutputInterpreter.h"

#include <array>

namespace {

using Event = TCsvEventLog::TEvent;
using Kind = TCsvEventLog::Kind;
using Text = TCsvEventLog::Text;

// Entries with Text::Line leave csvText empty, because their text is taken from the server's line.
constexpr Event server(QStringView pattern, Text text, QStringView csvText = {})
{
    return {pattern, {}, Kind::Server, text, csvText};
}
constexpr Event pilot(QStringView pattern, QStringView csvText)
{
    return {pattern, {}, Kind::Pilot, Text::Fixed, csvText};
}

// Has a name of its own because EventToCSVStr compares an entry's pattern with it to recognise the
// one line in which an ID is cut from the pilot's name.
constexpr QStringView kConnected = u" connected.";

// In this order; a line may match several.
constexpr std::array kEvents{
    server(u" started.", Text::Fixed, u"Flight started"),
    server(u"Dedicated server started", Text::Line),
    server(u"Dedicated server restarting.", Text::Fixed, u"Restarted"),
    server(u"Admin password set to", Text::Fixed, u"Set admin password"),
    server(u"Join time limit changed to", Text::Line),
    server(u"tail knuckles.", Text::Line),
    server(u"Player does not exist or is not unique.", Text::Line),
    server(u"Race started!", Text::Line),
    pilot(u" entered the game.", u"entered the game"),
    pilot(u" released", u"Released"),
    pilot(u" started task.", u"Started Task"),
    pilot(u" restarted.", u"Restarted"),
    pilot(kConnected, u"Connected"),
    pilot(u" rocks its wings.", u"Doesn't care if towplane rocks its wings"),
    pilot(u" disconnected.", u"Disconnects"),
    pilot(u" completed task.", u"Completed Task"),
    Event{u" turned ", {}, Kind::Pilot, Text::AfterFirstBlank},
    Event{u" collided with ", u"trees.", Kind::Pilot, Text::AfterFirstBlank},
    pilot(u" has trouble following the towplane.", u"Has trouble following the towplane"),
    pilot(u" has trouble with winch launching.", u"Has trouble with winch launching"),
    pilot(u" broke the tow rope.", u"Broke the tow rope"),
    pilot(u" landed.", u"Landed"),
    pilot(u" tested flutter.", u"Tested flutter"),
    pilot(u" ripped his wing off.", u"Ripped his wing off"),
    pilot(u" crashed.", u"Crashed"),
    pilot(u" collided with trees.", u"Collided with trees"),
    pilot(u" likes G-forces.", u"Likes G-forces"),
    pilot(u" repaired his plane on the fly.", u"Repaired his plane on the fly"),
    pilot(u" entered cloud.", u"Entered cloud"),
    pilot(u" left cloud.", u"Left cloud"),
    pilot(u" found an outstanding lift.", u"Found an outstanding lift"),
    pilot(u" got penalty for touching turnpoint window.", u"Got penalty for touching turnpoint window"),
    pilot(u" entered penalty zone.", u"Entered penalty zone"),
    pilot(u" left penalty zone.", u"Left penalty zone"),
    pilot(u" restarted task.", u"Restarted task"),
    pilot(u" got penalty for wrong turnpoint window entrance.",
          u"Got penalty for wrong turnpoint window entrance"),
    pilot(u" Modified landscape files detected", u"Modified landscape files detected"),
    pilot(u"'s tail knuckle", u"Eating tail knuckle"),
    pilot(u" collided with ", u"Collided with someone"),
};

const QString kStampEnd = QStringLiteral(":> ");

// The text before the first occurrence of the separator; empty when it does not occur.
QString TextBefore(const QString& text, QStringView separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? QString() : text.left(at);
}

// The text after the first occurrence of the separator; without it, the text from the position a
// separator at the very start would leave.
QString TextAfter(const QString& text, QStringView separator)
{
    const qsizetype at = text.indexOf(separator);
    return text.mid(at < 0 ? separator.size() - 1 : at + separator.size());
}

bool NeedsQuotes(const QString& field)
{
    for (const QChar c : field) {
        // Tabs and line breaks count as control characters, so a field holding one is quoted and
        // cannot break the row apart.
        if (c == QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char(';') ||
            c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// Spreadsheets run a field that begins with one of these as a formula.
bool LooksLikeFormula(const QString& field)
{
    // The empty test must come first, since front() may not be called on an empty string.
    return !field.isEmpty() && QStringView(u"=+-@").contains(field.front());
}

} // namespace

std::span<const TCsvEventLog::TEvent> TCsvEventLog::Events()
{
    return kEvents;
}

bool TCsvEventLog::EventToCSVStr(const QString& s, const TEvent& event, QStringList& fields) const
{
    // A mismatch leaves the fields untouched, so the row grows only by whole triplets.
    if ((!event.Excluding.isEmpty() && s.contains(event.Excluding)) || !s.contains(event.Pattern)) {
        return false;
    }
    if (event.EventKind == Kind::Pilot) {
        QString name = TextBefore(s, u" ");
        if (event.Pattern == kConnected) {
            // The server follows the name with the pilot's ID: "Tom(101) connected.". The pilot is
            // named without it, as everywhere else.
            name = name.section(u'(', 0, 0);
        }
        // The lookup needs the name without its ID, as the table would not find "Tom(101)". An
        // unlisted name adds an empty field rather than none, which keeps the later columns in
        // place.
        fields << name << fNumbers.GetCNNumberForName(name);
    } else {
        fields << QStringLiteral("SERVER") << QStringLiteral("EVENT");
    }
    switch (event.CsvTextKind) {
    case Text::Fixed:
        fields << event.CsvText.toString();
        break;
    case Text::Line:
        fields << s;
        break;
    case Text::AfterFirstBlank:
        fields << TextAfter(s, u" ");
        break;
    }
    return true;
}

QString TCsvEventLog::GetCSVForLog(const QString& memoLine, bool saveEventsOnly) const
{
    const bool isEvent = TServerOutputInterpreter::IsDSEvent(memoLine);
    // Tested before any splitting, so an empty row tells the caller that there is nothing to save
    // for this line.
    if (!isEvent && saveEventsOnly) {
        return {};
    }
    const QString s = TextAfter(memoLine, kStampEnd);
    QStringList fields{TextBefore(memoLine, kStampEnd)};
    if (isEvent) {
        bool matched = false;
        for (const TEvent& event : kEvents) {
            // The call stands left of the || so that it runs for every entry; the other way round,
            // the first match would keep later triplets from being appended. "Tom collided with
            // Bob." gives two: "collided with Bob." and "Collided with someone".
            matched = EventToCSVStr(s, event, fields) || matched;
        }
        if (!matched) {
            // An event that no entry knows still gets a full triplet with its text, so it is not
            // lost from the log.
            fields << QStringLiteral("UNKNOWN EVENT") << QStringLiteral("UNKNOWN EVENT") << s;
        }
    } else {
        // Only the first ": " separates: "Tom: turn: left" gives the speaker "Tom" and the text
        // "turn: left". For the server's own lines the number column holds "TEXT".
        const QString speaker = TextBefore(s, u": ");
        fields << speaker << fNumbers.GetCNNumberForName(speaker) << TextAfter(s, u": ");
    }
    return JoinFields(fields);
}

QString TCsvEventLog::CsvField(const QString& field)
{
    const bool formula = LooksLikeFormula(field);
    if (!formula && !NeedsQuotes(field)) {
        return field;
    }
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // Quotes inside are doubled before the outer ones are added: say "hi" becomes "say ""hi""". A
    // formula is quoted even without a blank, with an apostrophe in front: =1+2 becomes "'=1+2".
    return QLatin1Char('"') + (formula ? QLatin1String("'") : QLatin1String()) + quoted + QLatin1Char('"');
}

QString TCsvEventLog::JoinFields(const QStringList& fields)
{
    QString row;
    for (qsizetype index = 0; index < fields.size(); ++index) {
        // The separator goes before each field but the first, so empty fields keep their column
        // and no separator is added at the end.
        if (index > 0) {
            row += QLatin1Char(';');
        }
        row += CsvField(fields[index]);
    }
    return row;
}
