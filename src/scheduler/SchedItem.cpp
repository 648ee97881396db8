/*
 * Holds one scheduled task and converts it to and from its stored line. Writing collects the
 * members as texts in a fixed order and joins them; reading splits the line and fills a scratch
 * item, which replaces this one only if every field could be read. A line that cannot be read is
 * kept word for word in fUnreadableLine, and while that is not empty, DelimitedText and Identity
 * return it and the item has no next start.
 */
#include "SchedItem.h"

#include "DelimitedText.h"
#include "NextStartTime.h"
#include "StoredDateTime.h"
#include "StoredFields.h"
#include "core/Scrambler.h"

namespace {

constexpr QChar kDelimiter = u';';
constexpr int kOldFieldCount = 22; // lines written before the restart action existed
// Positions in the list that storedFields builds; Identity and readFields both rely on them.
constexpr int kLastRunField = 16;
constexpr int kRunCountField = 17;

// Reads the fields of one stored line in order; the first field that cannot be read stops it.
class FieldReader
{
public:
    FieldReader(const QStringList& fields, QString& error) : fFields(fields), fError(error) {}

    // There is no fallback for a missing field here, so the index must lie below the 22 fields
    // that readFields has made sure of.
    bool text(int i, QString& out)
    {
        out = fFields.at(i);
        return true;
    }
    bool boolean(int i, bool& out) { return read(i, out, ReadStoredBool(at(i)), "a Boolean"); }
    bool integer(int i, std::int32_t& out) { return read(i, out, ReadStoredInteger(at(i)), "an integer"); }
    bool dateTime(int i, TDateTime& out)
    {
        return read(i, out, ReadStoredDateTime(at(i)), "a date and time");
    }

private:
    // A missing last field (the older 22-field line) reads as false.
    QString at(int i) const { return i < fFields.size() ? fFields.at(i) : QStringLiteral("False"); }

    template <typename T> bool read(int i, T& out, std::optional<T> value, const char* what)
    {
        if (!value) {
            // Both texts are filled in by one call, so a "%3" inside the stored field is not taken
            // for a placeholder. Fields are counted from 1 in the message: index 16 is reported as
            // field 17.
            fError = QStringLiteral("field %1: \"%2\" is not %3").arg(i + 1).arg(at(i), QLatin1String(what));
            return false;
        }
        out = *value;
        return true;
    }

    const QStringList& fFields;
    QString& fError;
};

} // namespace

// The flag is handed to FTP as well, so that both passwords of the task are stored the same way.
TSchedItem::TSchedItem(bool encodePasswords, TDateTime startTime)
    : Serie(startTime), FTP(encodePasswords), fEncodePasswords(encodePasswords)
{
}

// LastRun keeps a start that is not later than it from being offered again, and RunCount counts
// towards the limit of a series. The time must be local, since NextStartTime converts it with
// LocalInstant.
void TSchedItem::SetDone(TDateTime now)
{
    LastRun = now;
    ++RunCount;
}

// The order is the stored format: readFields fetches each member by its position here. A field put
// in the middle would shift those after it and make existing lines read wrongly.
QStringList TSchedItem::storedFields() const
{
    const auto number = [](std::int32_t value) { return QString::number(value); };
    QStringList fields = {Servername,
                          Description,
                          FTP.DelimitedText(),
                          Serie.DelimitedText(),
                          Filename,
                          StoredBoolText(StopServerAfterThisFlight),
                          StoredBoolText(FlightPlanFile),
                          StoredBoolText(FlightPlanFTP),
                          StoredBoolText(CloseServer),
                          StoredBoolText(ForceCloseServer),
                          StoredBoolText(ShutdownPC),
                          StoredBoolText(Hibernate),
                          ChangeName,
                          StoredBoolText(UseMultipleServers),
                          number(UseMultipleServersCount),
                          StoredBoolText(StopAfterOneFlight),
                          StoredDateTimeText(LastRun),
                          number(RunCount),
                          number(Action),
                          SayText,
                          StoredBoolText(UseNewPassword),
                          fEncodePasswords ? ScrambleText(NewPassword) : NewPassword,
                          StoredBoolText(RestartPND)};
    // A line end inside a text would split the stored line in two: it is stored as a blank, which
    // keeps the field quoted as the line end did.
    for (QString& field : fields) {
        // Each character becomes a blank of its own, so a CR LF pair turns into two.
        field.replace(u'\r', u' ');
        field.replace(u'\n', u' ');
    }
    return fields;
}

QString TSchedItem::DelimitedText() const
{
    return fUnreadableLine.isEmpty() ? JoinDelimitedText(storedFields(), kDelimiter) : fUnreadableLine;
}

// The stored line without its run state: a task gives the same text before and after SetDone. The
// two fields are emptied, not removed, so the others keep their places.
QString TSchedItem::Identity() const
{
    if (!fUnreadableLine.isEmpty()) {
        return fUnreadableLine;
    }
    QStringList fields = storedFields();
    fields[kLastRunField].clear();
    fields[kRunCountField].clear();
    return JoinDelimitedText(fields, kDelimiter);
}

// Reading into a scratch item keeps half-read values out of this one. On failure the item goes
// back to its initial state and holds only the line itself, which DelimitedText then returns
// unchanged; on success the copy also clears a line kept from an earlier failure.
bool TSchedItem::SetDelimitedText(const QString& text, QString* error)
{
    QString fault;
    TSchedItem read(fEncodePasswords);
    if (!read.readFields(SplitDelimitedText(text, kDelimiter), fault)) {
        *this = TSchedItem(fEncodePasswords);
        fUnreadableLine = text;
        if (error) {
            *error = fault;
        }
        return false;
    }
    *this = read;
    return true;
}

// On failure the members before the faulty field are already overwritten, so it is called on an
// item that can be thrown away.
bool TSchedItem::readFields(const QStringList& fields, QString& error)
{
    if (fields.size() < kOldFieldCount) {
        error = QStringLiteral("the line has %1 fields, %2 or more expected")
                    .arg(fields.size())
                    .arg(kOldFieldCount);
        return false;
    }
    FieldReader f(fields, error);
    // The chain stops at the first failure, which leaves that field's message in error. Only index
    // 22 may be missing, and it then reads as false.
    if (!(f.text(0, Servername) && f.text(1, Description) && FTP.SetDelimitedText(fields.at(2), &error) &&
          Serie.SetDelimitedText(fields.at(3), &error) && f.text(4, Filename) &&
          f.boolean(5, StopServerAfterThisFlight) && f.boolean(6, FlightPlanFile) &&
          f.boolean(7, FlightPlanFTP) && f.boolean(8, CloseServer) && f.boolean(9, ForceCloseServer) &&
          f.boolean(10, ShutdownPC) && f.boolean(11, Hibernate) && f.text(12, ChangeName) &&
          f.boolean(13, UseMultipleServers) && f.integer(14, UseMultipleServersCount) &&
          f.boolean(15, StopAfterOneFlight) && f.dateTime(kLastRunField, LastRun) &&
          f.integer(kRunCountField, RunCount) && f.integer(18, Action) && f.text(19, SayText) &&
          f.boolean(20, UseNewPassword) && f.text(21, NewPassword) && f.boolean(22, RestartPND))) {
        return false;
    }
    // A password stored before passwords were scrambled reads as itself.
    if (fEncodePasswords) {
        // The FTP password needs no such step here, as FTP.SetDelimitedText has already done it.
        NewPassword = UnscrambleText(NewPassword);
    }
    return true;
}

TDateTime TSchedItem::GetNextStartTime(std::int64_t nowUtcMs) const
{
    // After a failed read the other members hold only initial values, so a start time worked out
    // from them would belong to no stored task.
    if (!fUnreadableLine.isEmpty()) {
        return TDateTime::never();
    }
    return NextStartTime(Serie, RunCount, LastRun, nowUtcMs);
}
