/*
 * Fills the translation's text fields from one section of a language file. The constructor stores
 * the directory and language and calls Refresh, which asks LanguageFileName for the path, loads
 * the file if it exists and walks kTexts row by row. Each text is unescaped, cut at its
 * placeholder and, if nothing is left, replaced by the built-in English.
 */
#include "CondorTranslation.h"

#include "core/IniDocument.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// In the order of the fields Refresh fills.
struct TextEntry
{
    const char16_t* id;
    const char16_t* placeholder; // what the label ends before; none when null
    const char16_t* builtIn;     // the English text; none when null
};

// A row and its target in Refresh's fields array share an index, so adding, removing or moving a
// row needs the same change there; otherwise texts land in the wrong fields or the index runs past
// the array.
const TextEntry kTexts[] = {
    {u"65148_UBResStrDS_frsCondorDedicatedServerVersion", nullptr, u"Condor dedicated server version"},
    {u"65123_UBResStrDS_frsServerNotRunning", nullptr, u"Server not running"},
    {u"65125_UBResStrDS_frsTime", u"%s", u"Time:"},
    {u"65124_UBResStrDS_frsStatus", u"%s", u"Status:"},
    {u"65129_UBResStrDS_frsLeader", u"%s", u"Leader:"},
    {u"65128_UBResStrDS_frsDistanceFlown", u"%0.1f", u"DistanceFlown:"},
    {u"65127_UBResStrDS_frsStopJoinIn", u"%s", u"Stop join in:"},
    {u"65120_UBResStrDS_frsJoiningEnabled", nullptr, u"joining enabled"},
    {u"65130_UBResStrDS_frsRaceStartsIn", u"%s", u"Race starts in:"},
    {u"65122_UBResStrDS_frsWaitingForRaceStart", nullptr, nullptr},
    {u"65121_UBResStrDS_frsRaceInProgress", nullptr, nullptr},
};

// The label before the placeholder, without the blanks and control characters around it.
QString cutAtPlaceholder(const QString& text, const char16_t* placeholder)
{
    const auto at = text.indexOf(QString::fromUtf16(placeholder));
    // Whatever follows the placeholder goes too: "Distance: %0.1f km" becomes "Distance:". Without
    // the placeholder the whole text counts as the label.
    QStringView label = at < 0 ? QStringView(text) : QStringView(text).left(at);
    while (!label.isEmpty() && label.front().unicode() <= 32) {
        label = label.sliced(1);
    }
    while (!label.isEmpty() && label.back().unicode() <= 32) {
        label.chop(1);
    }
    return label.toString();
}

} // namespace

TCondorTranslation::TCondorTranslation(const QString& condorDirectory, const QString& language,
                                       const QString& version)
    : fCondorDirectory(condorDirectory), fLanguage(language), fVersion(version)
{
    Refresh();
}

QString TCondorTranslation::LanguageFileName() const
{
    // Joining an empty part would name a wrong file; the empty result makes Refresh skip loading.
    if (fCondorDirectory.isEmpty() || fLanguage.isEmpty()) {
        return {};
    }
    return QDir(fCondorDirectory).filePath(u"GUI/Languages/DS/DS_"_s + fLanguage + u".lng"_s);
}

void TCondorTranslation::Refresh()
{
    QString* const fields[] = {&fServerWindowTitle,   &fServerISNotRunning, &fServerTime,
                               &fServerStatus,        &fServerLeader,       &fServerDistanceFlown,
                               &fServerStopJoin,      &fServerJoiningEnabled, &fServerRaceStart,
                               &fServerWaitingForRaceStart, &fServerRaceInProgress};
    TIniDocument ini;
    const QString fileName = LanguageFileName();
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        ini.loadFromFile(fileName, TIniDocument::Encoding::Automatic);
    }
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        const TextEntry& entry = kTexts[i];
        QString text = ini.readString(u"ResourceStrings"_s, QString::fromUtf16(entry.id));
        // A doubled apostrophe in the file stands for one: "L''heure" becomes "L'heure".
        text.replace(u"''"_s, u"'"_s);
        if (entry.placeholder) {
            text = cutAtPlaceholder(text, entry.placeholder);
        }
        // Tested after the cut, so a text that was only "%s" also gets the English label. Rows
        // without built-in text stay empty.
        if (text.isEmpty() && entry.builtIn) {
            text = QString::fromUtf16(entry.builtIn);
        }
        *fields[i] = text;
    }
}
