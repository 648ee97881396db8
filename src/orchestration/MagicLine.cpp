#include "orchestration/MagicLine.h"

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsSeparator(QChar c)
{
    return c.unicode() <= u' ' || c.category() == QChar::Other_Control;
}

std::optional<int> Decimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString Quoted(const QString& field)
{
    if (!field.contains(u',') && !field.contains(u' ') && !field.contains(u'"')) {
        return field;
    }
    return u'"' + QString(field).replace(u"\""_s, u"\"\""_s) + u'"';
}

const QString kOverrideOption = u"/overrideserverpassword:"_s;
const QString kStopOption = u"/stopserverafterflight"_s;

bool IsOption(const QString& token)
{
    return token.startsWith(kOverrideOption, Qt::CaseInsensitive) ||
           token.compare(kStopOption, Qt::CaseInsensitive) == 0;
}

// The first word as the log may show it: only a plain word of letters, which is what a misspelt command
// looks like. Anything else (an option, a password, the bytes of a binary file) is not repeated.
std::optional<QString> ShownCommand(const QString& command)
{
    constexpr qsizetype kLongest = 30;
    const QString shown = command.left(kLongest);
    if (shown.isEmpty() || !std::all_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetter(); })) {
        return std::nullopt;
    }
    return shown;
}

// Fields split at separators; double quotes keep separators in a field, a doubled one inside quotes is
// one. With collapse a run of separators is one break and a line of separators has no field; without it
// every separator ends a field.
template <typename Separator>
QStringList SplitQuoted(const QString& text, Separator isSeparator, bool collapse)
{
    QStringList fields;
    QString field;
    bool started = !collapse && !text.isEmpty();
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == u'"') {
            quoted = true;
            started = true;
        } else if (isSeparator(c)) {
            if (started) {
                fields << field;
                field.clear();
            }
            started = !collapse;
        } else {
            field += c;
            started = true;
        }
    }
    if (started) {
        fields << field;
    }
    return fields;
}

QString Bool(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

} // namespace

QString GetOrigin(int origin)
{
    switch (origin) {
    case 0:
        return u"MagicCommand"_s;
    case 1:
        return u"Scheduler"_s;
    default:
        return {};
    }
}

QStringList TMagicLine::Tokenize(const QString& line)
{
    return SplitQuoted(line, IsSeparator, true);
}

std::optional<TDateTime> TMagicLine::ConvertMagicFileDateTime(const QString& s, TDateTime now)
{
    if (s.compare(u"NOW"_s, Qt::CaseInsensitive) == 0) {
        return now;
    }
    const qsizetype blank = s.indexOf(u' ');
    const QStringList time = s.left(blank).split(u':');
    const QStringList date = blank < 0 ? QStringList() : s.mid(blank + 1).split(u'.');
    if (time.size() != 3 || date.size() != 3) {
        return std::nullopt;
    }
    int parts[6] = {};
    const QStringList texts = QStringList(time) << date;
    for (int i = 0; i < 6; ++i) {
        const auto value = Decimal(texts[i]);
        if (!value) {
            return std::nullopt;
        }
        parts[i] = *value;
    }
    const QTime clock(parts[0], parts[1], parts[2]);
    const QDate day(parts[5], parts[4], parts[3]);
    // Day 0 (1899-12-30) and before cannot be a moment the program still waits for.
    if (!clock.isValid() || !day.isValid() || parts[5] < 1900) {
        return std::nullopt;
    }
    return TDateTime::fromDateAndTime(day, clock);
}

QString TMagicLine::JoinExtra1(bool stopServerAfterFlight, bool overridePassword, const QString& password)
{
    return Bool(stopServerAfterFlight) + u',' + Bool(overridePassword) + u',' + Quoted(password);
}

QStringList TMagicLine::SplitExtra1(const QString& extra1)
{
    QStringList fields = SplitQuoted(
        extra1, [](QChar c) { return c == u',' || c == u' '; }, false);
    while (fields.size() < 3) {
        fields << QString();
    }
    return fields;
}

bool TMagicLine::Fail(const QString& reason)
{
    Error = reason;
    return false;
}

bool TMagicLine::ReadTime(const QStringList& tokens, int at, TDateTime now, int& next)
{
    if (at >= tokens.size()) {
        return Fail(u"the time is missing"_s);
    }
    if (tokens[at].compare(u"NOW"_s, Qt::CaseInsensitive) == 0) {
        Entry.Starttime = now;
        next = at + 1;
        return true;
    }
    if (at + 1 >= tokens.size()) {
        return Fail(u"the time needs hours:minutes:seconds and day.month.year"_s);
    }
    const auto time = ConvertMagicFileDateTime(tokens[at] + u' ' + tokens[at + 1], now);
    if (!time) {
        // Carrying the command out at once would do it at a moment nobody asked for. The words taken for
        // the time are not repeated: on a line without its time they are the next ones, a password too.
        return Fail(u"the time is no valid date and time (hh:mm:ss dd.mm.yyyy)"_s);
    }
    Entry.Starttime = *time;
    next = at + 2;
    return true;
}

bool TMagicLine::ReadFlightPlan(const QStringList& tokens, int at, bool ftp)
{
    // An option in the flight plan's place means the flight plan was left out; taken for a file name it
    // would be shown in the log, password and all.
    if (at >= tokens.size() || tokens[at].isEmpty() || IsOption(tokens[at])) {
        return Fail(u"the flight plan is missing"_s);
    }
    File = tokens[at];
    Source = ftp ? FlightPlan::Ftp : FlightPlan::Local;
    int options = at + 1;
    if (ftp) {
        if (options < tokens.size() && tokens[options].compare(u"PASSIVE"_s, Qt::CaseInsensitive) == 0) {
            Ftp.Passive = true;
            ++options;
        }
        // The server, login and password that were left out count as empty, also when options follow at
        // once: an option is never taken for a server name the log would show.
        QString* const fields[] = {&Ftp.Server, &Ftp.Login};
        for (QString* field : fields) {
            if (options < tokens.size() && !IsOption(tokens[options])) {
                *field = tokens[options++];
            }
        }
        if (options < tokens.size() && !IsOption(tokens[options])) {
            Ftp.Password = TSecret(tokens[options++]);
        }
    }
    bool stop = false;
    bool override = false;
    QString password;
    for (int i = static_cast<int>(tokens.size()) - 1; i >= options; --i) {
        const QString& option = tokens[i];
        if (option.compare(kStopOption, Qt::CaseInsensitive) == 0) {
            stop = true;
        } else if (option.startsWith(kOverrideOption, Qt::CaseInsensitive)) {
            override = true;
            password = option.mid(option.indexOf(u':') + 1);
            TSecret remembered(password); // scrubbed from the trace from now on
        }
    }
    Entry.Action = u"STARTFLIGHPLAN"_s;
    Entry.Extra1 = JoinExtra1(stop, override, password);
    return true;
}

namespace {

// How one command reads the rest of its line into the entry.
struct TMagicCommand
{
    QString Name;
    bool (*Read)(TMagicLine& line, const QString& command, const QStringList& tokens, TDateTime now);
};

bool ReadOpenFile(TMagicLine& line, const QString& command, const QStringList& tokens, TDateTime now)
{
    int next = 0;
    return line.ReadServerAndTime(tokens, now, next) && line.ReadFlightPlan(tokens, next, command == u"OPENFTPFILE"_s);
}

// The commands that name a server, an optional time and then one argument the line cannot do without.
bool ReadServerTimeAndArgument(TMagicLine& line, const QStringList& tokens, TDateTime now, const QString& argument,
                               int& next)
{
    return line.ReadServerAndTime(tokens, now, next) && line.ReadArgument(tokens, next, argument);
}

bool ReadClose(TMagicLine& line, const QString&, const QStringList& tokens, TDateTime now)
{
    int next = 0;
    if (!ReadServerTimeAndArgument(line, tokens, now, u"the close mode"_s, next)) {
        return false;
    }
    line.Entry.Action = u"CLOSE"_s;
    line.Entry.Parameter = tokens[next].toUpper();
    return true;
}

bool ReadPowerAction(TMagicLine& line, const QString& command, const QStringList& tokens, TDateTime now)
{
    int next = 0;
    if (!line.ReadTime(tokens, 1, now, next)) {
        return false;
    }
    line.Entry.Action = u"SHUTDOWN"_s;
    line.Entry.Parameter = command;
    return true;
}

bool ReadServerName(TMagicLine& line, const QString&, const QStringList& tokens, TDateTime now)
{
    int next = 0;
    if (!ReadServerTimeAndArgument(line, tokens, now, u"the new name"_s, next)) {
        return false;
    }
    line.Entry.Action = u"CHANGESERVERNAME"_s;
    line.Entry.Parameter = tokens[next];
    return true;
}

bool ReadCompetitionMode(TMagicLine& line, const QString&, const QStringList& tokens, TDateTime now)
{
    int next = 0;
    if (!ReadServerTimeAndArgument(line, tokens, now, u"the server count"_s, next)) {
        return false;
    }
    const QString& count = tokens[next];
    line.Entry.Action = u"COMPETITIONMODE"_s;
    line.Entry.Parameter = count.compare(u"STARTALLSERVERS"_s, Qt::CaseInsensitive) == 0
                               ? u"0"_s
                               : QString::number(Decimal(count).value_or(15));
    return true;
}

bool ReadStopAfterOneFlight(TMagicLine& line, const QString&, const QStringList& tokens, TDateTime now)
{
    int next = 0;
    if (!line.ReadServerAndTime(tokens, now, next)) {
        return false;
    }
    line.Entry.Action = u"STOPAFTERONEFLIGHT"_s;
    return true;
}

bool ReadRestart(TMagicLine& line, const QString&, const QStringList& tokens, TDateTime now)
{
    int next = 0;
    if (!line.ReadTime(tokens, 1, now, next)) {
        return false;
    }
    line.Entry.Action = u"RESTARTPND"_s;
    return true;
}

bool ReadSay(TMagicLine& line, const QString&, const QStringList& tokens, TDateTime now)
{
    int next = 0;
    if (!ReadServerTimeAndArgument(line, tokens, now, u"the text"_s, next)) {
        return false;
    }
    line.Entry.Action = u"SAY"_s;
    line.Entry.Parameter = tokens.mid(next).join(u' ');
    return true;
}

const std::vector<TMagicCommand>& CommandTable()
{
    static const std::vector<TMagicCommand> table = {
        {u"OPENFILE"_s, ReadOpenFile},
        {u"OPENFTPFILE"_s, ReadOpenFile},
        {u"CLOSE"_s, ReadClose},
        {u"SAY"_s, ReadSay},
        {u"CHANGESERVERNAME"_s, ReadServerName},
        {u"USECOMPETITIONMODE"_s, ReadCompetitionMode},
        {u"STOPAFTERONEFLIGHT"_s, ReadStopAfterOneFlight},
        {u"SHUTDOWN"_s, ReadPowerAction},
        {u"HIBERNATE"_s, ReadPowerAction},
        {u"RESTARTPND"_s, ReadRestart},
    };
    return table;
}

} // namespace

QStringList TMagicLine::Commands()
{
    QStringList names;
    for (const TMagicCommand& command : CommandTable()) {
        names << command.Name;
    }
    return names;
}

bool TMagicLine::ReadServerAndTime(const QStringList& tokens, TDateTime now, int& next)
{
    if (tokens.size() < 2 || tokens[1].isEmpty()) {
        return Fail(u"the server is missing"_s);
    }
    Entry.What = tokens[1].toUpper();
    return ReadTime(tokens, 2, now, next);
}

bool TMagicLine::ReadArgument(const QStringList& tokens, int at, const QString& what)
{
    return at < tokens.size() || Fail(what + u" is missing"_s);
}

TMagicLine TMagicLine::Parse(const QString& line, TDateTime now)
{
    TMagicLine result;
    const QStringList tokens = Tokenize(line);
    if (tokens.isEmpty()) {
        result.Empty = true;
        return result;
    }
    const QString command = tokens[0].toUpper();
    result.Entry.Origin = 0;
    result.Entry.What = u"dummy"_s;
    const auto& table = CommandTable();
    const auto found =
        std::find_if(table.begin(), table.end(), [&command](const TMagicCommand& known) { return known.Name == command; });
    if (found != table.end()) {
        found->Read(result, command, tokens, now);
    } else {
        // Only the command word is shown: the rest of a line may hold a password.
        const auto shown = ShownCommand(command);
        result.Fail(shown ? u"\"%1\" is no command"_s.arg(*shown) : u"the first word is no command"_s);
    }
    return result;
}
