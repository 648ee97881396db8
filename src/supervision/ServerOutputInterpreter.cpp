/*
 * Turns the text of a server's output window into pilot-list changes, server-list reports,
 * automatic texts, chat checks and mirrored lines. ReadServerWindow puts the text into
 * fServerText, then InterpretServerText uses GetLastCount to compare it with fLastServerText and
 * find where the new lines begin. IsDSEvent sorts the lines into chat and events, and pilot names
 * gather in fNameLists while the loop runs. After the loop the gathered names are raised, the
 * lines mirrored and the snapshot replaced, so the order read, then interpret, matters. While
 * fFirstRun is set, old lines still fill the pilot list, but chat commands and the gathered texts
 * are held back.
 */
#include "supervision/ServerOutputInterpreter.h"

#include "core/TextFunctions.h"
#include "core/TraceScope.h"
#include "platform/WindowSystem.h"
#include "settings/Configuration.h"
#include "supervision/CaseInsensitiveText.h"
#include "supervision/PilotPatterns.h"
#include "supervision/ServerOutputHandler.h"
#include "supervision/UserList.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// These phrases have to follow the server's own wording: an event line that contains none of them
// is handed on to the pilot patterns.
constexpr QStringView kServerStarted = u"Dedicated server started";
constexpr QStringView kServerRestarting = u"Dedicated server restarting.";
constexpr QStringView kServerStopped = u"Dedicated server stopped";
constexpr QStringView kJoinTimeChanged = u"Join time limit changed to";
constexpr QStringView kAerotowStarted = u"Aerotow launching procedure started.";
constexpr QStringView kFlightStarted = u"Flight started.";
// The number stands one blank after the phrase.
constexpr qsizetype kJoinTimeNumberOffset = 27;

QString ChatCommandParameter(QStringView line)
{
    return u"line="_s + line.toString();
}

// The newest part of a text longer than the output box can be read at once, beginning with a whole line.
// The box may have shrunk since its length was asked: a text within the limit is taken whole.
QString NewestLines(const std::u16string& text, std::size_t limit)
{
    if (text.size() <= limit) {
        return QString::fromStdU16String(text);
    }
    // The size is above the limit here, so start is at least 1 and text[start - 1] exists. With
    // limit 4, "ab\ncd\nef" gives start 4, in the middle of "cd"; the search finds the line end at
    // 5 and the result is "ef".
    std::size_t start = text.size() - limit;
    // Nothing is skipped when the cut already falls on a line start. A cut between \r and \n is no
    // line start: the \n still belongs to the line before and has to go too.
    if (text[start - 1] != u'\n' && !(text[start - 1] == u'\r' && text[start] != u'\n')) {
        const std::size_t lineEnd = text.find_first_of(u"\r\n", start);
        // A tail without a line end is one unfinished piece of a line, so the result is empty
        // rather than a fragment.
        start = lineEnd == std::u16string::npos ? text.size() : lineEnd + 1;
        if (start < text.size() && text[start - 1] == u'\r' && text[start] == u'\n') {
            ++start;
        }
    }
    return QString::fromUtf16(text.data() + start, static_cast<qsizetype>(text.size() - start));
}

} // namespace

// The window system, pilot list, handler and configuration are kept as references and must outlive
// this object. The line reader gets the limit less one, 65534 characters, because kOutputReadLimit
// counts the terminating null.
TServerOutputInterpreter::TServerOutputInterpreter(platform::WindowSystem& windows, TUserList& users,
                                                   TServerOutputHandler& handler,
                                                   TConfiguration& configuration, int serverIndex)
    : fWindows(windows), fUsers(users), fHandler(handler), fConfiguration(configuration),
      fServerIndex(serverIndex), fOutputReader(windows, static_cast<qsizetype>(kOutputReadLimit - 1))
{
}

void TServerOutputInterpreter::SetReadByLines(bool byLines)
{
    // The reader drops what it remembers on every switch, so reading by lines starts again from a
    // whole read and not from a position noted before the switch.
    fReadByLines = byLines;
    fOutputReader.Forget();
}

// --- reading the window ---

void TServerOutputInterpreter::ReadServerWindow(platform::WindowHandle serverBox,
                                                platform::WindowHandle serverOutput)
{
    TTraceScope trace("TServerOutputInterpreter.ReadServerWindow");
    ReadListBox(serverBox, fServerStatusList);
    // An empty optional means there are no lines from the line reader, either because reading by
    // lines is off or because the reader could not supply them; the whole text is read instead.
    std::optional<TServerTextLines> lines = fReadByLines ? fOutputReader.ReadNewLines(serverOutput) : std::nullopt;
    const bool whole = !lines;
    if (whole) {
        lines = TServerTextLines(ReadOutputText(serverOutput));
    }
    // Most cycles find the output unchanged: keep the snapshot itself, which the next comparison
    // recognises without looking at its lines.
    fServerText = lines->SameLines(fLastServerText) ? fLastServerText : std::move(*lines);
    // After a whole read the line reader is told which text is now known, so it can go on from
    // there in the next cycle. It gets fServerText because lines may have been moved from just
    // above.
    if (whole && fReadByLines) {
        fOutputReader.Synchronise(serverOutput, fServerText);
    }
}

void TServerOutputInterpreter::ReadListBox(platform::WindowHandle listBox, QStringList& list)
{
    TTraceScope trace("TServerOutputInterpreter.ReadListBox");
    list.clear();
    const platform::ListBoxContents contents = fWindows.listBoxContents(listBox);
    const int count = contents.count;
    const int readable = static_cast<int>(contents.items.size());
    list.reserve(readable);
    bool cut = false;
    for (const std::u16string& item : contents.items) {
        // An item that exactly reaches the limit counts as cut, since its length alone cannot show
        // whether more text followed.
        cut = cut || item.size() >= platform::kMaxListBoxItemLength;
        list.append(QString::fromStdU16String(item));
    }
    WarnOnce(fListBoxTooLong, count > readable,
             u"[Warning] The server's list box reports %1 lines; only the first %2 are read."_s.arg(count).arg(
                 readable));
    WarnOnce(fListBoxLineTooLong, cut,
             u"[Warning] A line of the server's list box is longer than %1 characters; it is read cut."_s.arg(
                 platform::kMaxListBoxItemLength));
}

void TServerOutputInterpreter::WarnOnce(bool& warned, bool applies, const QString& warning)
{
    if (applies && !warned) {
        fHandler.WriteText(warning);
    }
    // The flag follows the present state, so a fault that goes away and comes back is reported
    // again.
    warned = applies;
}

QString TServerOutputInterpreter::ReadOutputText(platform::WindowHandle serverOutput)
{
    const std::u16string text = fWindows.windowText(serverOutput, kOutputReadLimit);
    // A full read gives 65534 characters. Anything shorter is the complete text and needs no
    // second call, which is the usual case until the server has written a lot.
    if (text.size() < kOutputReadLimit - 1) {
        return QString::fromStdU16String(text);
    }
    // The box holds more than one read gives: its newest lines matter, not its oldest, or the
    // supervision would go blind once a long-running server has written 64 KB.
    const std::size_t length = fWindows.windowTextLength(serverOutput);
    // A read gives the oldest text first: beyond the bound the newest lines are out of reach.
    WarnOnce(fOutputTooLong, length > platform::kMaxWindowTextLength,
             u"[Warning] The server's output box reports %1 characters; beyond %2 its newest lines cannot be read."_s
                 .arg(length)
                 .arg(platform::kMaxWindowTextLength));
    // WarnOnce has just set fOutputTooLong for this very read, so it must run before this test. A
    // text that exactly fills the first read is complete and is returned as it is; one beyond the
    // bound falls back to the oldest part.
    if (length <= text.size() || fOutputTooLong) {
        return QString::fromStdU16String(text);
    }
    // The second read asks for one character more than the length, for the null. With 70000
    // characters the cut falls at 70000 - 65534 = 4466 and then moves on to the next line start.
    return NewestLines(fWindows.windowText(serverOutput, length + 1), kOutputReadLimit - 1);
}

// --- which lines are new ---

int TServerOutputInterpreter::GetLastCount() const
{
    TTraceScope trace("TServerOutputInterpreter.GetLastCount");
    if (fServerText.IsEmpty() || fServerText.SameLines(fLastServerText)) {
        trace.setResult(-1);
        return -1;
    }
    if (fLastServerText.IsEmpty()) {
        trace.setResult(0);
        return 0;
    }
    constexpr qsizetype kContextLines = 10;
    const qsizetype oldLast = fLastServerText.Count() - 1;
    const qsizetype newLast = fServerText.Count() - 1;
    const QStringView oldLastLine = fLastServerText.Line(oldLast);
    const qsizetype context = std::min(kContextLines, oldLast);
    // The old last line is searched from the newest line upwards, so the latest fitting place
    // wins. With old lines A, B, C and new lines B, C, D, E, the C at index 1 fits and reading
    // begins at index 2.
    for (qsizetype candidate = newLast; candidate >= 0; --candidate) {
        if (fServerText.Line(candidate) != oldLastLine) {
            continue;
        }
        bool agrees = true;
        for (qsizetype back = 1; back <= context && agrees; ++back) {
            // Up to ten lines before the candidate must agree as well, because a single line may
            // occur many times. Places above the top of the new text count as agreeing, since the
            // box may have dropped its oldest lines.
            agrees = candidate - back < 0 ||
                     fServerText.Line(candidate - back) == fLastServerText.Line(oldLast - back);
        }
        if (agrees) {
            const int start = candidate == newLast ? -1 : static_cast<int>(candidate + 1);
            trace.setResult(start);
            return start;
        }
    }
    trace.setResult(0);
    return 0;
}

// Tells a server event from chat by its colons. "Ann: hello" still has a colon after its first two
// characters and is chat; "12:> Flight started." is examined only after the marker, has no colon
// left and is an event.
bool TServerOutputInterpreter::IsDSEvent(QStringView line)
{
    // Most event lines have no colon at all; the marker can only begin at or after the first one.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) {
        return true;
    }
    const qsizetype marker = line.indexOf(u":> ", colon);
    const QStringView examined =
        marker >= 0 ? line.sliced(marker + 3) : line.sliced(std::min<qsizetype>(2, line.size()));
    return !examined.contains(u':');
}

// The IsDSEvent test keeps a pilot who types the start phrase in chat from moving the starting
// point. Without any start line the reading begins at the top, index 0.
qsizetype TServerOutputInterpreter::LastServerStartLine() const
{
    for (qsizetype index = fServerText.Count() - 1; index >= 0; --index) {
        const QStringView line = fServerText.Line(index);
        if (ContainsPhrase(line, kServerStarted) && IsDSEvent(line)) {
            return index;
        }
    }
    return 0;
}

// --- interpreting ---

TInterpretation TServerOutputInterpreter::InterpretServerText(int status)
{
    TTraceScope trace("TServerOutputInterpreter.InterpretServerText",
                      [&] { return u"status="_s + TraceValue(status); });
    TInterpretation result;
    const int lastCount = GetLastCount();
    // Nothing new leaves the name lists and the snapshot untouched and reports all flags as false.
    if (lastCount < 0) {
        return result;
    }
    for (QString& names : fNameLists) {
        names.clear();
    }
    // With no link to the old snapshot, reading begins at the latest server start, so pilots and
    // events of earlier server sessions in the same box are not replayed.
    const qsizetype first = lastCount == 0 ? LastServerStartLine() : lastCount;
    qsizetype last = fServerText.Count() - 1;
    for (qsizetype index = first; index <= last; ++index) {
        const QStringView line = fServerText.Line(index);
        if (!IsDSEvent(line)) {
            InterpretChatLine(line, result.flightIsStarted);
        } else if (InterpretEventLine(line, status, result)) {
            // Shortening last ends the mirrored range at the restart or stop line, which is itself
            // still mirrored.
            last = index;
            break;
        }
    }
    if (!fFirstRun) {
        RaiseAggregatedEvents();
    }
    MirrorLines(first, last);
    if (result.serverRestarted) {
        // An empty snapshot makes GetLastCount return 0 next time, so the reading then begins at
        // the latest start line instead of looking for a link to the text before the restart.
        fLastServerText.Clear();
    } else {
        // Also the lines after a stop line: they are never read.
        fLastServerText = fServerText;
    }
    return result;
}

// The handled flag keeps a line already recognised as a server message away from the pilot
// patterns. Restart and stop return at once, because lines after them must not be interpreted in
// this reading.
bool TServerOutputInterpreter::InterpretEventLine(QStringView line, int status, TInterpretation& result)
{
    bool handled = false;
    if (ContainsPhrase(line, kServerStarted)) {
        fServerStarted = true;
        fHandler.UpdateServerList();
        handled = true;
    }
    if (ContainsPhrase(line, kServerRestarting)) {
        result.serverRestarted = true;
        return true;
    }
    if (!handled && ContainsPhrase(line, kServerStopped)) {
        result.serverStopped = true;
        return true;
    }
    if (!handled && ContainsPhrase(line, kJoinTimeChanged)) {
        // The new limit goes into the configuration before the handler is told, so a handler that
        // reads the setting there finds the changed value.
        ApplyJoinTimeLimit(line);
        fHandler.ServerlistUpdateJoinTime(status);
        handled = true;
    }
    if (ContainsPhrase(line, kAerotowStarted) || ContainsPhrase(line, kFlightStarted)) {
        // The flag is passed on with later lines of the same reading; lines before this one were
        // reported with false. It starts as false in every reading.
        result.flightIsStarted = true;
        handled = true;
    }
    if (!handled) {
        InterpretPilotLine(line, result.flightIsStarted);
    }
    return false;
}

// "Join time limit changed to 15 minutes" leaves "15 minutes" after the offset and "15" after the
// cut at the blank, so the limit becomes 15. Text that is no number, or a server index outside the
// list, leaves the setting as it was.
void TServerOutputInterpreter::ApplyJoinTimeLimit(QStringView line)
{
    const qsizetype numberAt = IndexOfPhrase(line, kJoinTimeChanged) + kJoinTimeNumberOffset;
    QStringView number = numberAt < line.size() ? line.sliced(numberAt) : QStringView();
    const qsizetype blank = number.indexOf(u' ');
    if (blank >= 0) {
        number.truncate(blank);
    }
    std::int32_t minutes = 0;
    const bool known =
        fServerIndex >= 0 && fServerIndex < static_cast<int>(fConfiguration.DedicatedServers.size());
    if (known && TryStrToInt(number.toString(), minutes)) {
        fConfiguration.DedicatedServers[static_cast<std::size_t>(fServerIndex)].JoinTimeLimit = minutes;
    }
}

void TServerOutputInterpreter::InterpretPilotLine(QStringView line, bool flightIsStarted)
{
    const TPilotMatch match = FindPilotPattern(line);
    if (match.Pattern == nullptr) {
        return;
    }
    const TPilotPattern& pattern = *match.Pattern;
    // Connecting, disconnecting and landing have steps of their own and leave here. The other
    // changes share one path: collect the name, then apply the change.
    switch (pattern.Change) {
    case TPilotChange::Connected:
        PilotConnected(line, match.At, flightIsStarted);
        return;
    case TPilotChange::Disconnected:
        PilotDisconnected(line, match.At, flightIsStarted);
        return;
    case TPilotChange::Landed:
        PilotLanded(line, match.At, flightIsStarted);
        return;
    default:
        break;
    }
    // A negative AutomaticEvent marks a pattern without an automatic text; it must not be used as
    // an index into fNameLists.
    QString& names = pattern.AutomaticEvent >= 0
                         ? fNameLists[static_cast<std::size_t>(pattern.AutomaticEvent)]
                         : fUnlistedNames;
    QString pilotName;
    if (TakePilot(names, line, match.At, pilotName)) {
        ApplyPilotChange(pattern, pilotName, flightIsStarted);
    }
}

void TServerOutputInterpreter::ApplyPilotChange(const TPilotPattern& pattern, const QString& pilotName,
                                                bool flightIsStarted)
{
    switch (pattern.Change) {
    case TPilotChange::Crashed:
        fUsers.Crashed(pilotName);
        break;
    case TPilotChange::Finished:
        fUsers.Finished(pilotName);
        break;
    case TPilotChange::Turned:
        fUsers.Turned(pilotName);
        break;
    case TPilotChange::StartedFlight:
        fUsers.StartedFlight(pilotName);
        break;
    case TPilotChange::StartedTask:
        fUsers.StartedTask(pilotName);
        break;
    case TPilotChange::Restarted:
        fUsers.Restarted(pilotName);
        break;
    case TPilotChange::Joined:
        fUsers.Joined(pilotName);
        fHandler.ServerlistUserJoined(pilotName, flightIsStarted);
        break;
    default:
        break;
    }
    fHandler.ServerlistUserEvent(pattern.ServerlistEvent, pilotName, flightIsStarted);
    // The user count is refreshed last, after the pilot list and the server list know of the
    // pilot.
    if (pattern.Change == TPilotChange::Joined) {
        fHandler.RefreshUserCountLabel();
    }
}

void TServerOutputInterpreter::PilotConnected(QStringView line, qsizetype at, bool flightIsStarted)
{
    QString pilotName;
    if (!PilotNameAt(line, at, pilotName)) {
        return;
    }
    // The name is cut at its first bracket before it is listed, "Ann(7)" becoming "Ann", which is
    // why this method does not use TakePilot. The pilot list and all reports get the short name.
    const qsizetype bracket = pilotName.indexOf(u'(');
    if (bracket >= 0) {
        pilotName.truncate(bracket);
    }
    QString& names = fNameLists[AutomaticTextEvent::UserConnects];
    names += names.isEmpty() ? NameForText(pilotName) : u", "_s + NameForText(pilotName);
    fHandler.WriteText(pilotName + u" connected."_s);
    // The user ID is taken from the whole line, not from the shortened name. The pilot list is
    // changed before the handler is called, so the reports and the label refresh come after the
    // change.
    fUsers.Connected(pilotName, TUserList::GetUserIDFromServerText(line.toString()));
    fHandler.ServerlistUserAdd(pilotName, flightIsStarted);
    fHandler.ServerlistUserEvent(ServerlistEvent::Connected, pilotName, flightIsStarted);
    fHandler.RefreshUserCountLabel();
}

void TServerOutputInterpreter::PilotDisconnected(QStringView line, qsizetype at, bool flightIsStarted)
{
    QString pilotName;
    if (!TakePilot(fUnlistedNames, line, at, pilotName)) {
        return;
    }
    fHandler.WriteText(pilotName + u" disconnected."_s);
    fUsers.Disconnected(pilotName);
    fHandler.ServerlistUserDelete(pilotName, flightIsStarted);
    fHandler.ServerlistUserEvent(ServerlistEvent::Disconnected, pilotName, flightIsStarted);
    fHandler.RefreshUserCountLabel();
}

void TServerOutputInterpreter::PilotLanded(QStringView line, qsizetype at, bool flightIsStarted)
{
    QString& landedNames = fNameLists[AutomaticTextEvent::UserLanded];
    // TakePilot appends the name before it is known whether this is a land-out, so the old list is
    // kept for putting back. If "Ann" has become "Ann, Bob" and Bob landed out, it returns to
    // "Ann".
    const QString before = landedNames;
    QString pilotName;
    if (!TakePilot(landedNames, line, at, pilotName)) {
        return;
    }
    fUsers.Landed(pilotName);
    fHandler.ServerlistUserEvent(ServerlistEvent::Landed, pilotName, flightIsStarted);
    // OutLanded is asked only after Landed has recorded this landing. A land-out sends two
    // server-list events, the plain landing first.
    if (fUsers.OutLanded(pilotName)) {
        // A land-out has its own text, at once, and no place among the plain landings.
        landedNames = before;
        fHandler.AddEvent(AutomaticTextEvent::UserLandedWithoutFinishing, NameForText(pilotName));
        fHandler.ServerlistUserEvent(ServerlistEvent::LandedWithoutFinishing, pilotName, flightIsStarted);
    }
}

bool TServerOutputInterpreter::PilotNameAt(QStringView line, qsizetype at, QString& pilotName) const
{
    pilotName.clear();
    // The name is all text before the pattern. The test for -1 has to come first, because
    // line.first needs a valid length.
    if (at < 0 || IgnoreThisUser(line.first(at))) {
        return false;
    }
    pilotName = line.first(at).toString();
    return true;
}

bool TServerOutputInterpreter::TakePilot(QString& nameList, QStringView line, qsizetype at,
                                         QString& pilotName) const
{
    if (!PilotNameAt(line, at, pilotName)) {
        return false;
    }
    if (!nameList.isEmpty()) {
        nameList += u", "_s;
    }
    // The lists end up in automatic texts: a name as long as a page would fill the chat.
    nameList += NameForText(pilotName);
    return true;
}

bool TServerOutputInterpreter::GetUserFromString(QString& nameList, QStringView line, QStringView pattern,
                                                 QString& pilotName) const
{
    TTraceScope trace("TServerOutputInterpreter.GetUserFromString",
                      [&] { return u"line="_s + line.toString() + u" pattern="_s + pattern.toString(); });
    // A pattern that is not in the line gives -1, which TakePilot turns into false with an empty
    // pilotName and an unchanged list.
    const bool matched = TakePilot(nameList, line, line.indexOf(pattern), pilotName);
    trace.setResult(matched);
    return matched;
}

// Compares the name without its bracketed part, so the crawler is recognised both with and without
// one. The whole remaining name must match, unlike in StartsWithCrawler.
bool TServerOutputInterpreter::IgnoreThisUser(QStringView name) const
{
    const qsizetype bracket = name.indexOf(u'(');
    return UpperEquals(bracket >= 0 ? name.first(bracket) : name, CrawlerKey());
}

const QString& TServerOutputInterpreter::CrawlerKey() const
{
    const QString& configured = fConfiguration.CTDB.NameOfServerCrawler;
    // The cached name shares the setting's text, so the common test is one of two pointers.
    const bool same =
        configured.constData() == fCrawlerName.constData() && configured.size() == fCrawlerName.size();
    if (!same && (configured != fCrawlerName || fCrawlerKey.isNull())) {
        fCrawlerName = configured;
        fCrawlerKey = configured.toUpper();
    }
    return fCrawlerKey;
}

// --- chat ---

void TServerOutputInterpreter::InterpretChatLine(QStringView line, bool flightIsStarted)
{
    // The quiet timer is served even in the first run; the commands, vote and abuse checks below
    // are not, so that old chat does not trigger answers now.
    CheckForTalking(line);
    if (fFirstRun) {
        return;
    }
    const QString text = line.toString();
    fHandler.InfoTextHandling(text, u"TASKINFO"_s);
    fHandler.InfoTextHandling(text, u"SERVERINFO"_s);
    fHandler.InfoTextHandling(text, u"RULES"_s);
    fHandler.VoteForKickHandling(text);
    fHandler.CheckForAbuse(text);
    fHandler.ServerlistTalking(text, TextBeforeColon(text), flightIsStarted);
}

void TServerOutputInterpreter::CheckForTalking(QStringView line)
{
    TTraceScope trace("TServerOutputInterpreter.CheckForTalking", [&] { return ChatCommandParameter(line); });
    // Blank lines do not count as talk, and a timer that is not running is left alone rather than
    // started.
    if (!line.trimmed().isEmpty() && fHandler.NotTalkingTimerRunning()) {
        fHandler.RestartNotTalkingTimer();
    }
}

// --- after the lines ---

void TServerOutputInterpreter::RaiseAggregatedEvents()
{
    // AggregatedOrder fixes the order in which the texts are raised. Three pilots with the same
    // event give one AddEvent call with their names joined by commas, and an event without names
    // gives none.
    for (const int event : AutomaticTextEvent::AggregatedOrder) {
        const QString& names = fNameLists[static_cast<std::size_t>(event)];
        if (!names.isEmpty()) {
            fHandler.AddEvent(event, names);
        }
    }
}

// Both ends are included. Chat and event lines alike go to the server-output memo, while blank
// lines and lines beginning with the crawler's name are left out.
void TServerOutputInterpreter::MirrorLines(qsizetype first, qsizetype last)
{
    for (qsizetype index = first; index <= last; ++index) {
        const QStringView line = fServerText.Line(index);
        if (!line.trimmed().isEmpty() && !StartsWithCrawler(line)) {
            fHandler.WriteServerOutput(line.toString());
        }
    }
}

bool TServerOutputInterpreter::StartsWithCrawler(QStringView line) const
{
    const QString& key = CrawlerKey();
    // Without a crawler name nothing is the crawler's; an empty name would hide every line.
    return !key.isEmpty() && UpperStartsWith(line, key);
}
