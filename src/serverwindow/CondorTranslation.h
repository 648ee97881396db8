/*
 * Keeps the server program's labels as plain members that Refresh overwrites in place, so a
 * reference taken from an accessor shows the new text after a refresh and is valid only as long as
 * the object lives.
 */
#pragma once

#include <QString>

// The server program's status texts and window title in the operator's language, read from the
// program's own language file, with the English texts where the file has none.
class TCondorTranslation
{
public:
    // Reads the language file at once, so the texts are filled as soon as the object exists.
    TCondorTranslation(const QString& condorDirectory, const QString& language, const QString& version);

    // Reads the texts anew from "<directory>/GUI/Languages/DS/DS_<language>.lng".
    void Refresh();
    // Empty when the directory or the language is empty; whether the file exists is not checked
    // here.
    QString LanguageFileName() const;

    // TCondorWindow recognises the main window by a title that begins with this text.
    const QString& ServerWindowTitle() const { return fServerWindowTitle; }
    const QString& ServerISNotRunning() const { return fServerISNotRunning; }
    const QString& ServerTime() const { return fServerTime; }
    const QString& ServerStatus() const { return fServerStatus; }
    const QString& ServerLeader() const { return fServerLeader; }
    const QString& ServerDistanceFlown() const { return fServerDistanceFlown; }
    const QString& ServerStopJoin() const { return fServerStopJoin; }
    const QString& ServerJoiningEnabled() const { return fServerJoiningEnabled; }
    const QString& ServerRaceStart() const { return fServerRaceStart; }
    // This text and the next have no English fallback and can be empty; test for that before
    // matching, since an empty text matches the start of any string.
    const QString& ServerWaitingForRaceStart() const { return fServerWaitingForRaceStart; }
    const QString& ServerRaceInProgress() const { return fServerRaceInProgress; }

    const QString& CondorDirectory() const { return fCondorDirectory; }
    const QString& Language() const { return fLanguage; }
    const QString& Version() const { return fVersion; }

private:
    QString fCondorDirectory;
    QString fLanguage;
    QString fVersion;
    QString fServerWindowTitle;
    QString fServerISNotRunning;
    QString fServerTime;
    QString fServerStatus;
    QString fServerLeader;
    QString fServerDistanceFlown;
    QString fServerStopJoin;
    QString fServerJoiningEnabled;
    QString fServerRaceStart;
    QString fServerWaitingForRaceStart;
    QString fServerRaceInProgress;
};
