#include "orchestration/MagicLine.h"

#include <algorithm>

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
    int next = 0;
    const auto withServer = [&]() {
        if (tokens.size() < 2 || tokens[1].isEmpty()) {
            return result.Fail(u"the server is missing"_s);
        }
        result.Entry.What = tokens[1].toUpper();
        return result.ReadTime(tokens, 2, now, next);
    };
    const auto argument = [&](const QString& what) -> std::optional<QString> {
        if (next >= tokens.size()) {
            result.Fail(what + u" is missing"_s);
            return std::nullopt;
        }
        return tokens[next];
    };
    if (command == u"OPENFILE"_s || command == u"OPENFTPFILE"_s) {
        if (withServer()) {
            result.ReadFlightPlan(tokens, next, command == u"OPENFTPFILE"_s);
        }
    } else if (command == u"CLOSE"_s) {
        if (withServer()) {
            if (const auto mode = argument(u"the close mode"_s)) {
                result.Entry.Action = u"CLOSE"_s;
                result.Entry.Parameter = mode->toUpper();
            }
        }
    } else if (command == u"SHUTDOWN"_s || command == u"HIBERNATE"_s) {
        if (result.ReadTime(tokens, 1, now, next)) {
            result.Entry.Action = u"SHUTDOWN"_s;
            result.Entry.Parameter = command;
        }
    } else if (command == u"CHANGESERVERNAME"_s) {
        if (withServer()) {
            if (const auto name = argument(u"the new name"_s)) {
                result.Entry.Action = u"CHANGESERVERNAME"_s;
                result.Entry.Parameter = *name;
            }
        }
    } else if (command == u"USECOMPETITIONMODE"_s) {
        if (withServer()) {
            if (const auto count = argument(u"the server count"_s)) {
                result.Entry.Action = u"COMPETITIONMODE"_s;
                result.Entry.Parameter = count->compare(u"STARTALLSERVERS"_s, Qt::CaseInsensitive) == 0
                                             ? u"0"_s
                                             : QString::number(Decimal(*count).value_or(15));
            }
        }
    } else if (command == u"STOPAFTERONEFLIGHT"_s) {
        if (withServer()) {
            result.Entry.Action = u"STOPAFTERONEFLIGHT"_s;
        }
    } else if (command == u"RESTARTPND"_s) {
        if (result.ReadTime(tokens, 1, now, next)) {
            result.Entry.Action = u"RESTARTPND"_s;
        }
    } else if (command == u"SAY"_s) {
        if (withServer()) {
            if (next >= tokens.size()) {
                result.Fail(u"the text is missing"_s);
            } else {
                result.Entry.Action = u"SAY"_s;
                result.Entry.Parameter = tokens.mid(next).join(u' ');
            }
        }
    } else {
        // Only the command word is shown: the rest of a line may hold a password.
        const auto shown = ShownCommand(command);
        result.Fail(shown ? u"\"%1\" is no command"_s.arg(*shown) : u"the first word is no command"_s);
    }
    return result;
}
