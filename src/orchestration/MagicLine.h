#pragma once

#include "core/DateTime.h"
#include "orchestration/FtpAccess.h"
#include "orchestration/WorkList.h"

#include <QString>
#include <QStringList>

#include <optional>

// One line of the magic file read into a work-list entry. A line that cannot be carried out says why in
// Error and yields no entry.
class TMagicLine
{
public:
    enum class FlightPlan
    {
        None,
        Local,
        Ftp
    };

    // Blank-separated tokens; double quotes keep blanks in a token, a doubled one inside quotes is one.
    static QStringList Tokenize(const QString& line);
    // "NOW" or "hh:mm:ss dd.mm.yyyy"; nothing when the text is no real date and time.
    static std::optional<TDateTime> ConvertMagicFileDateTime(const QString& s, TDateTime now);
    // The three fields of Extra1: stop after this flight, override the password, the new password.
    static QString JoinExtra1(bool stopServerAfterFlight, bool overridePassword, const QString& password);
    static QStringList SplitExtra1(const QString& extra1);

    static TMagicLine Parse(const QString& line, TDateTime now);
    // The command words a line may begin with, in the order of the help.
    static QStringList Commands();

    bool Empty = false; // nothing on the line
    QString Error;      // why the line is skipped; empty for a good line
    TWorkList Entry;
    // OPENFILE and OPENFTPFILE: the entry's flight plan still has to be made available.
    FlightPlan Source = FlightPlan::None;
    QString File;
    TFtpAccess Ftp;

    // The steps the commands read their lines with; each says why it failed in Error.
    bool ReadServerAndTime(const QStringList& tokens, TDateTime now, int& next);
    bool ReadTime(const QStringList& tokens, int at, TDateTime now, int& next);
    bool ReadFlightPlan(const QStringList& tokens, int at, bool ftp);
    bool ReadArgument(const QStringList& tokens, int at, const QString& what);
    bool Fail(const QString& reason);
};
