/*
 * Runs an output interpreter against a server window started on the fake desktop, with text
 * supplied by the tests. Each cycle replaces the whole output box, lets the interpreter read the
 * window and then interprets that reading. Tests judge the outcome by the returned interpretation,
 * the recorded handler calls or the pilot records rendered as words.
 */
#include "InterpreterFixture.h"

using namespace Qt::Literals::StringLiterals;

InterpreterFixture::InterpreterFixture()
{
    fConfiguration.DedicatedServers.resize(1);
    fConfiguration.CTDB.NameOfServerCrawler = u"CRAWLER"_s;
    fInterpreter.SetFirstRun(false);
    const std::u16string executable = fHarness->installServer(fFolder.path() / "Server", {});
    fWindow = fHarness->findServerWindow(fHarness->startServer(executable));
}

void InterpreterFixture::ShowOutput(const QStringList& lines)
{
    Windows().setWindowText(fWindow.output, lines.join(u"\r\n"_s).toStdU16String());
}

TInterpretation InterpreterFixture::Cycle(const QStringList& lines, int status)
{
    ShowOutput(lines);
    fInterpreter.ReadServerWindow(fWindow.status, fWindow.output);
    return fInterpreter.InterpretServerText(status);
}

void InterpreterFixture::ReadOld(const QStringList& lines)
{
    // Only the recorded calls are dropped afterwards; whatever these lines did to the pilot
    // records stays for the cycles that follow.
    Cycle(lines);
    fHandler.Calls.clear();
}

QString InterpreterFixture::StateOf(const QString& name) const
{
    const TUserArray& users = fUsers.Users();
    // Walks backwards, so a name with two records yields the later one.
    for (auto user = users.rbegin(); user != users.rend(); ++user) {
        if (user->Name == name) {
            return StateText(*user);
        }
    }
    return u"none"_s;
}

QString StateText(const TUser& user)
{
    QStringList words;
    const std::pair<bool, const char16_t*> flags[] = {
        {user.Connected, u"connected"},  {user.Disconnected, u"disconnected"}, {user.JoinedGame, u"joined"},
        {user.StartedFlight, u"flight"}, {user.StartedTask, u"task"},          {user.Finished, u"finished"},
        {user.Landed, u"landed"},        {user.Crashed, u"crashed"},
    };
    for (const auto& [set, word] : flags) {
        if (set) {
            words << QString::fromUtf16(word);
        }
    }
    // Zero is left out: a connected, joined pilot reads "connected joined", and with Turned at 2
    // "connected joined turned=2".
    if (user.Turned != 0) {
        words << u"turned="_s + QString::number(user.Turned);
    }
    return words.join(u' ');
}
