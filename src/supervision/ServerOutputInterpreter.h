#pragma once

#include "platform/WindowTypes.h"
#include "supervision/EventKinds.h"
#include "supervision/ServerOutputReader.h"
#include "supervision/ServerTextLines.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>

class TServerOutputHandler;
class TUserList;
struct TConfiguration;
struct TPilotPattern;

namespace platform {
class WindowSystem;
}

// What one reading of the output found out about the server itself.
struct TInterpretation
{
    bool flightIsStarted = false;
    bool serverRestarted = false;
    bool serverStopped = false;
};

// Reads a server's output box and status box once per supervision cycle, finds the output lines that
// are new since the last cycle and turns them into pilot-list changes, events, chat checks and mirrored
// lines. Owned by the supervision unit, which hands it the unit's pilot list, settings copy and handler.
class TServerOutputInterpreter
{
public:
    // The output box is read as WM_GETTEXT with this limit gives it: the terminating null included.
    static constexpr std::size_t kOutputReadLimit = 65535;

    TServerOutputInterpreter(platform::WindowSystem& windows, TUserList& users, TServerOutputHandler& handler,
                             TConfiguration& configuration, int serverIndex);

    void ReadServerWindow(platform::WindowHandle serverBox, platform::WindowHandle serverOutput);
    void ReadListBox(platform::WindowHandle listBox, QStringList& list);
    // The status box alone, when its countdown changed after a line of the output.
    void ReadStatusBox(platform::WindowHandle serverBox) { ReadListBox(serverBox, fServerStatusList); }
    int GetLastCount() const;
    static bool IsDSEvent(QStringView line);
    TInterpretation InterpretServerText(int status);
    bool GetUserFromString(QString& nameList, QStringView line, QStringView pattern,
                           QString& pilotName) const;
    bool IgnoreThisUser(QStringView name) const;
    void CheckForTalking(QStringView line);

    const TServerTextLines& ServerText() const { return fServerText; }
    void SetServerText(TServerTextLines text) { fServerText = std::move(text); }
    const TServerTextLines& LastServerText() const { return fLastServerText; }
    // The unit empties the snapshot when a task stops; measurements put a known one in place.
    void SetLastServerText(TServerTextLines text) { fLastServerText = std::move(text); }
    const QStringList& ServerStatusList() const { return fServerStatusList; }
    bool ServerStarted() const { return fServerStarted; }
    void SetServerStarted(bool started) { fServerStarted = started; }
    bool FirstRun() const { return fFirstRun; }
    void SetFirstRun(bool firstRun) { fFirstRun = firstRun; }
    void SetServerIndex(int serverIndex) { fServerIndex = serverIndex; }
    // Off: the output box is read whole every cycle instead of line by line (for comparisons).
    void SetReadByLines(bool byLines);

private:
    QString ReadOutputText(platform::WindowHandle serverOutput);
    // Writes the warning to the status memo when the fault appears, not again while it lasts.
    void WarnOnce(bool& warned, bool applies, const QString& warning);
    qsizetype LastServerStartLine() const;
    // True when the line ends the reading (a restart or stop line).
    bool InterpretEventLine(QStringView line, int status, TInterpretation& result);
    void ApplyJoinTimeLimit(QStringView line);
    void InterpretPilotLine(QStringView line, bool flightIsStarted);
    void PilotConnected(QStringView line, qsizetype at, bool flightIsStarted);
    void PilotDisconnected(QStringView line, qsizetype at, bool flightIsStarted);
    void PilotLanded(QStringView line, qsizetype at, bool flightIsStarted);
    void ApplyPilotChange(const TPilotPattern& pattern, const QString& pilotName, bool flightIsStarted);
    // The pilot's name before a pattern found at that place (-1: not found); nothing for the crawler.
    bool PilotNameAt(QStringView line, qsizetype at, QString& pilotName) const;
    // As GetUserFromString, with the pattern's place already known.
    bool TakePilot(QString& nameList, QStringView line, qsizetype at, QString& pilotName) const;
    void InterpretChatLine(QStringView line, bool flightIsStarted);
    void RaiseAggregatedEvents();
    void MirrorLines(qsizetype first, qsizetype last);
    bool StartsWithCrawler(QStringView line) const;
    const QString& CrawlerKey() const;

    platform::WindowSystem& fWindows;
    TUserList& fUsers;
    TServerOutputHandler& fHandler;
    TConfiguration& fConfiguration;
    int fServerIndex;

    TServerOutputReader fOutputReader;
    bool fReadByLines = true;
    TServerTextLines fServerText;
    TServerTextLines fLastServerText;
    QStringList fServerStatusList;
    bool fServerStarted = false;
    bool fFirstRun = true;
    // Faults of the window already reported in the status memo.
    bool fListBoxTooLong = false;
    bool fListBoxLineTooLong = false;
    bool fOutputTooLong = false;

    // The names collected per automatic-text event during one reading.
    std::array<QString, AutomaticTextEvent::Count> fNameLists;
    // Collects the names of the pilot lines that raise no automatic text.
    QString fUnlistedNames;
    // The crawler's name as last seen in the settings, and upper-cased once for the many comparisons.
    mutable QString fCrawlerName;
    mutable QString fCrawlerKey;
};
