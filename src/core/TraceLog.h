#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace platform {
class Clock;
}

// The program's diagnosis files in "ExtraDebug" below the settings folder: the log file, a copy
// of every line of the program log, and the trace file, with a BEGIN and an END line for every
// method entered and left, indented by call depth. Both are 8-bit text with CR LF, appended to,
// and split into parts of a fixed number of lines.
//
// Secrets never reach these files: every registered secret (passwords, account names), in any case
// and in its stored scrambled form, is replaced by a mask wherever it stands as a whole token.
class TTraceLog
{
public:
    static constexpr int kLinesPerPart = 1000000;
    static constexpr std::uint32_t kFileWaitLimitMs = 2000;
    static constexpr std::uint32_t kFileWaitStepMs = 10;

    explicit TTraceLog(platform::Clock& clock);
    ~TTraceLog();
    TTraceLog(const TTraceLog&) = delete;
    TTraceLog& operator=(const TTraceLog&) = delete;

    // (Re)starts with the switches stored in the settings file of the folder. When the log switch is
    // off there, nothing is written until the next start, whatever the switches are set to later.
    void StartTrace(const QString& settingsDirectory);
    void SetTraceSwitches(bool logSwitch, bool detailSwitch);
    // Deletes this module's files in the trace folder that are more than a day old.
    void ClearOldTraceFiles(bool clear);

    void TraceBegin(const QString& methodName, const QString& parameters);
    void TraceEnd(const QString& result);
    void TraceText(const QString& text);
    void TraceTagged(const QString& name, const QString& text);
    void WriteLogLine(const QString& text);

    // Values that must never appear in the files, besides every TSecret made. Texts shorter than
    // kMinimumSecretLength are masked only where they are shown through MaskSecret (as every TSecret
    // is), since scrubbing them out of free text would mangle every line.
    static constexpr int kMinimumSecretLength = 3;
    void RegisterSecret(const QString& secret);
    void ClearSecrets();

    // True when the trace file is written: both switches on and not disabled.
    bool detailActive() const { return fDetailActive; }
    bool logActive() const { return fLogSwitch && !fDisabled; }
    QString traceDirectory() const { return fTraceDirectory; }
    QString logFileName() const { return fLogFileName; }
    QString traceFileName() const { return fTraceFileName; }

    // Smaller parts, so that a test can cross a part boundary quickly.
    void setLinesPerPart(int lines) { fLinesPerPart = lines; }

    // The trace the program's methods write to through TTraceScope; none when nullptr.
    static void Install(TTraceLog* trace);
    static TTraceLog* Installed();

private:
    void updateActive();
    void buildFileNames();
    void writeTraceLine(const QString& text, int extraDepth);
    bool waitForTraceFile();
    QString currentPrefix() const;
    QString scrubbed(QString text) const;
    void appendLine(const QString& fileName, const QString& line);

    platform::Clock& fClock;
    bool fDisabled = true;
    bool fLogSwitch = false;
    bool fDetailSwitch = false;
    bool fDetailActive = false;
    bool fBusy = false;
    QStringList fMethodStack;
    int fDepth = 0;
    QString fTraceDirectory;
    QString fBaseName;
    QString fLogFileName;
    QString fTraceFileName;
    int fLogPart = 1;
    int fTracePart = 1;
    int fLogLineCount = 0;
    int fTraceLineCount = 0;
    int fLinesPerPart = kLinesPerPart;
    QStringList fSecrets;
};

// Both switches on in the installed trace; read on every guarded method call, so kept as a plain flag.
namespace trace_detail {
inline bool gDetailActive = false;
}

// The mask that stands in the files for a secret.
QString MaskSecret(const QString& secret);
