/*
 * Writes two kinds of files, a plain log and a detailed trace, each split into numbered parts.
 * StartTrace reads the switches from the settings and must run first, as it sets the folder and
 * file names; after that WriteLogLine feeds the log, and the Trace methods feed the trace through
 * writeTraceLine. Both paths mask secrets with scrubbed and end in appendLine. One trace can be
 * installed for the whole process, and a global flag mirrors its detail state so that callers can
 * test it cheaply.
 */
#include "TraceLog.h"

#include "FileFunctions.h"
#include "IniDocument.h"
#include "Scrambler.h"
#include "Secret.h"
#include "SystemCodePage.h"
#include "TextFunctions.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

TTraceLog* gInstalled = nullptr;
const QString kMask = u"********"_s;

QDateTime localNow(const platform::Clock& clock)
{
    return QDateTime::fromMSecsSinceEpoch(clock.utcMilliseconds(), Qt::LocalTime);
}

QString partNumber(int part) { return IntToStrPadded(part, 3); }

QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool isWordCharacter(QStringView text, qsizetype at)
{
    // Positions outside the text count as no word character, so a secret at either end of a line
    // is still a whole token.
    return at >= 0 && at < text.size() && text[at].isLetterOrNumber();
}

// Replaces the secret, in any case, wherever it stands as a whole token: a password that is an ordinary
// word must not cut holes into other words, which would make the line unreadable and hint at it.
void maskWholeTokens(QString& text, const QString& secret)
{
    // With the secret "eagle", "beagle eagle" keeps its first word, because a "b" stands before
    // the match, and only the second is masked. The secret must not be empty: it could match again
    // after every mask and the loop might never end.
    qsizetype from = 0;
    while ((from = text.indexOf(secret, from, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = from + secret.size();
        if (isWordCharacter(text, from - 1) || isWordCharacter(text, end)) {
            ++from;
            continue;
        }
        text.replace(from, secret.size(), kMask);
        // Continues behind the mask, so that the inserted text is not searched.
        from += kMask.size();
    }
}

} // namespace

QString MaskSecret(const QString& secret) { return secret.isEmpty() ? QString() : kMask; }

TTraceLog::TTraceLog(platform::Clock& clock) : fClock(clock) {}

TTraceLog::~TTraceLog()
{
    // Leaves no pointer to a destroyed object behind, but does not remove another trace installed
    // since.
    if (gInstalled == this) {
        Install(nullptr);
    }
}

void TTraceLog::Install(TTraceLog* trace)
{
    gInstalled = trace;
    // Without a trace the flag goes off as well.
    trace_detail::gDetailActive = trace && trace->fDetailActive;
}

TTraceLog* TTraceLog::Installed() { return gInstalled; }

void TTraceLog::updateActive()
{
    fDetailActive = fLogSwitch && fDetailSwitch && !fDisabled;
    // A trace that is not installed must not change the flag of the one that is.
    if (gInstalled == this) {
        trace_detail::gDetailActive = fDetailActive;
    }
}

void TTraceLog::StartTrace(const QString& settingsDirectory)
{
    fBusy = false;
    fDepth = 0;
    fLogPart = fTracePart = 1;
    fLogLineCount = fTraceLineCount = 0;
    fMethodStack.clear();

    TIniDocument settings;
    settings.loadFromFile(QDir(settingsDirectory).filePath(u"Pendrel.ini"_s), TIniDocument::Encoding::Automatic);
    const bool logSwitch = settings.readBool(u"Options"_s, u"WriteDebugLogfile"_s, false);
    const bool detailSwitch = settings.readBool(u"Options"_s, u"DetailedDebugInfos"_s, false);

    // The closing slash is needed because file names are simply appended to this text.
    fTraceDirectory = QDir(settingsDirectory).filePath(u"ExtraDebug"_s) + u'/';
    const QDateTime now = localNow(fClock);
    fBaseName = QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' + now.toString(u"hh:mm:ss"_s);
    // SanitizeFileName leaves dots alone, so they are replaced here: "07.03.24 09:05:00" becomes
    // "07-03-24 09-05-00". Slashes in a local date are left to buildFileNames.
    fBaseName.replace(u':', u'-').replace(u'.', u'-');
    buildFileNames();

    // With logging off in the settings, the trace stays disabled until the next StartTrace;
    // SetTraceSwitches then returns without effect, which is why both switches are cleared here
    // first.
    fDisabled = !logSwitch;
    fLogSwitch = fDetailSwitch = false;
    SetTraceSwitches(logSwitch, detailSwitch);
    // Needed for the disabled case, where SetTraceSwitches returns before it updates the flag.
    updateActive();
}

void TTraceLog::buildFileNames()
{
    fLogFileName = fTraceDirectory + SanitizeFileName(fBaseName + u"-LOG-part-"_s + partNumber(fLogPart) + u".txt"_s);
    fTraceFileName =
        fTraceDirectory + SanitizeFileName(fBaseName + u"-DEBUG-part-"_s + partNumber(fTracePart) + u".txt"_s);
}

void TTraceLog::SetTraceSwitches(bool logSwitch, bool detailSwitch)
{
    if (fDisabled) {
        return;
    }
    fLogSwitch = logSwitch;
    fDetailSwitch = detailSwitch;
    if (fLogSwitch) {
        QDir().mkpath(fTraceDirectory);
    }
    updateActive();
}

void TTraceLog::ClearOldTraceFiles(bool clear)
{
    if (fDisabled || !clear) {
        return;
    }
    const QDateTime dayAgo = localNow(fClock).addDays(-1);
    const QDir directory(fTraceDirectory);
    const QStringList patterns = {u"*-LOG-part-???.txt"_s, u"*-DEBUG-part-???.txt"_s};
    for (const QFileInfo& file : directory.entryInfoList(patterns, QDir::Files)) {
        // Age goes by the last write, so a part written to within the past day stays.
        if (file.lastModified() < dayAgo) {
            QFile::remove(file.absoluteFilePath());
        }
    }
}

QString TTraceLog::currentPrefix() const
{
    return fMethodStack.isEmpty() ? QString() : u'[' + fMethodStack.constLast() + u"] "_s;
}

void TTraceLog::TraceBegin(const QString& methodName, const QString& parameters)
{
    if (!fDetailActive) {
        return;
    }
    // Pushed before writing, while TraceEnd writes before it pops: BEGIN and END thus carry the
    // same name and indent, and texts between them stand one tab deeper.
    fMethodStack.append(methodName);
    ++fDepth;
    writeTraceLine(currentPrefix() + u"BEGIN "_s + scrubbed(parameters), 0);
}

void TTraceLog::TraceEnd(const QString& result)
{
    if (!fDetailActive) {
        return;
    }
    writeTraceLine(currentPrefix() + u"END "_s + scrubbed(result), 0);
    // An END without a BEGIN is still written, but the depth does not fall below zero.
    if (!fMethodStack.isEmpty()) {
        fMethodStack.removeLast();
        --fDepth;
    }
}

void TTraceLog::TraceText(const QString& text)
{
    writeTraceLine(u"(DebugText) - "_s + currentPrefix() + u"- "_s + scrubbed(text), 1);
}

void TTraceLog::TraceTagged(const QString& name, const QString& text)
{
    writeTraceLine(u'[' + name + u"] "_s + scrubbed(text), 1);
}

void TTraceLog::WriteLogLine(const QString& text)
{
    if (!logActive()) {
        return;
    }
    // The new part starts before the line is written, so no part gets more than fLinesPerPart
    // lines from this count.
    if (fLogLineCount >= fLinesPerPart) {
        ++fLogPart;
        fLogLineCount = 0;
        buildFileNames();
    }
    appendLine(fLogFileName, scrubbed(oneLine(text)));
    ++fLogLineCount;
}

bool TTraceLog::waitForTraceFile()
{
    const std::uint32_t started = fClock.tickCount();
    while (fBusy || IsFileInUse(fTraceFileName)) {
        // After the time limit the line is given up rather than holding the program any longer.
        if (fClock.tickCount() - started >= kFileWaitLimitMs) {
            return false;
        }
        fClock.sleep(kFileWaitStepMs);
        // Keeps the program responding during the wait. Event handlers run here, so lines they
        // trace can come before the one that is waiting.
        QCoreApplication::processEvents();
    }
    return true;
}

void TTraceLog::writeTraceLine(const QString& text, int extraDepth)
{
    // The switch is tested first, so that an inactive trace never waits for the file.
    if (!fDetailActive || !waitForTraceFile()) {
        return;
    }
    fBusy = true;
    if (fTraceLineCount >= fLinesPerPart) {
        ++fTracePart;
        fTraceLineCount = 0;
        buildFileNames();
    }
    // Taken after the wait: the stamp is the time of writing, not of the call.
    const QString stamp = localNow(fClock).toString(u"yyyy.MM.dd hh:mm:ss.zzz"_s);
    const QString line =
        u'[' + stamp + u"] :> "_s + QString(fDepth + extraDepth, u'\t') + oneLine(text);
    appendLine(fTraceFileName, line);
    ++fTraceLineCount;
    fBusy = false;
}

void TTraceLog::appendLine(const QString& fileName, const QString& line)
{
    // Opened and closed for every line, so that the file can be read, moved or deleted meanwhile.
    QFile file(fileName);
    // If the file cannot be opened, the line is dropped without notice.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(SystemCodePage::encode(PrintableLine(line)) + "\r\n");
    }
}

void TTraceLog::RegisterSecret(const QString& secret)
{
    // Short texts are not accepted, as they would mask too many ordinary words.
    if (secret.size() >= kMinimumSecretLength && !fSecrets.contains(secret)) {
        fSecrets.append(secret);
    }
}

// Empties only this object's list; values remembered by TSecret are still masked.
void TTraceLog::ClearSecrets() { fSecrets.clear(); }

QString TTraceLog::scrubbed(QString text) const
{
    // The order matters for secrets such as "eagle" and "eagle-9": with the shorter one first,
    // "eagle-9" would end as "********-9". A value in both lists does no harm, as the second pass
    // finds it already masked.
    QStringList secrets = fSecrets + TSecret::Known();
    // Longest first, so that a secret containing another one is masked whole.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : secrets) {
        maskWholeTokens(text, secret);
        // The stored form too: a settings line echoed into a trace shows the secret scrambled.
        maskWholeTokens(text, ScrambleText(secret));
    }
    return text;
}
