/*
 * Runs the flight plan editor's actions on one opened file at a time, a flight plan or a list, and
 * answers with a TEditorResult that carries the messages for the operator. Two owning pointers are
 * the page state: opening a file builds its editor aside, clears the other pointer and then moves
 * the new one in; with both empty the start page shows. The file work is handed to these two
 * editors, while this class adds the checks against files held by running servers. Opening
 * replaces the current editor without asking, so UnsavedQuestion and AnswerUnsaved belong before
 * it.
 */
#include "FPLEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kError = u"Error"_s;
const QString kWarning = u"Warning"_s;
const QString kInformation = u"Information"_s;

TEditorResult Failed(const QString& text, const QString& title = kError)
{
    return {false, {{title, text}}};
}

TEditorResult Succeeded(const QString& note = {})
{
    TEditorResult result{true, {}};
    // An empty note adds no message box, so SaveFlightPlan can pass InUseNote unchecked.
    if (!note.isEmpty()) {
        result.Messages << TEditorMessage{kInformation, note};
    }
    return result;
}

QString Quoted(const QString& fileName) { return u"\""_s + QDir::toNativeSeparators(fileName) + u"\""_s; }

} // namespace

TFPLEditor::TFPLEditor(const QString& settingsFolder, QString condorDirectory, TFlightPlanUsage usage)
    : fMainSettings(settingsFolder, false), fCondorDirectory(std::move(condorDirectory)), fUsage(std::move(usage))
{
    // Read only: the editor never writes the main settings.
    fMainSettings.Load();
}

TFPLEditor::~TFPLEditor() = default;

TFPLEditorPage TFPLEditor::Page() const
{
    if (fFlightPlan) {
        return TFPLEditorPage::FlightPlan;
    }
    return fList ? TFPLEditorPage::FlightPlanList : TFPLEditorPage::Start;
}

QString TFPLEditor::FileName() const
{
    if (fFlightPlan) {
        return fFlightPlan->FlightPlan();
    }
    return fList ? fList->FileName() : QString();
}

bool TFPLEditor::Changed() const
{
    return (fFlightPlan && fFlightPlan->Changed()) || (fList && fList->Changed());
}

QString TFPLEditor::StartFolder() const
{
    // The first configured folder that exists wins, and blank entries are skipped. The fallback is
    // returned without a check that it exists.
    for (const QString& folder : fMainSettings.Configuration.FlightplanDirectories) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QDir(fCondorDirectory).filePath(u"FlightPlans"_s);
}

QString TFPLEditor::ServerRunning(const QString& flightPlan) const
{
    // Calling an unset std::function throws, so an unset query is answered as not in use.
    return fUsage.ServerRunning ? fUsage.ServerRunning(flightPlan) : QString();
}

QString TFPLEditor::ServerOwningList(const QString& listFile) const
{
    return fUsage.ServerOwningList ? fUsage.ServerOwningList(listFile) : QString();
}

QString TFPLEditor::InUseNote() const
{
    if (!fFlightPlan) {
        return {};
    }
    const QString server = ServerRunning(fFlightPlan->FlightPlan());
    if (server.isEmpty()) {
        return {};
    }
    return u"The server \""_s + server +
           u"\" flies this flightplan now: saved settings take effect with its next run."_s;
}

// --- opening ---

TEditorResult TFPLEditor::Open(const QString& fileName)
{
    if (fileName.endsWith(kFlightPlanExtension, Qt::CaseInsensitive)) {
        return OpenFlightPlan(fileName);
    }
    if (fileName.endsWith(kListExtension, Qt::CaseInsensitive)) {
        return OpenList(fileName);
    }
    return Failed(u"The file "_s + Quoted(fileName) +
                  u" is neither a flightplan (*.fpl) nor a flightplanlist (*.sfl)!"_s);
}

TEditorResult TFPLEditor::OpenFlightPlan(const QString& fileName)
{
    QFile plan(fileName);
    // isFile refuses folders and missing files; the trial open shows whether the plan can be read
    // at all.
    if (!QFileInfo(fileName).isFile() || !plan.open(QIODevice::ReadOnly)) {
        return Failed(u"The flightplan "_s + Quoted(fileName) + u" can't be opened!"_s);
    }
    auto editor = std::make_unique<TFPLSettingsEditor>(fileName, fMainSettings);
    QFile settings(editor->SettingsFileName());
    // Saving would replace what could not be read.
    if (settings.exists() && !settings.open(QIODevice::ReadOnly)) {
        return Failed(u"The settings file "_s + Quoted(editor->SettingsFileName()) + u" can't be read!"_s);
    }
    TEditorResult result = Succeeded();
    // Damage to the plan is a warning, not a failure: its settings live in a file of their own and
    // stay editable, so Done remains true.
    if (const QString fault = editor->FlightPlanFile().LoadError(); !fault.isEmpty()) {
        result.Messages << TEditorMessage{
            kWarning, u"The flightplan "_s + Quoted(fileName) + u" is damaged: "_s + fault +
                          u" Its settings can be edited, but it can't be saved as a new flightplan."_s};
    }
    // The swap comes after the last check that can fail, so a refused file leaves the page and its
    // unsaved changes alone.
    fList.reset();
    fFlightPlan = std::move(editor);
    return result;
}

TEditorResult TFPLEditor::OpenList(const QString& fileName)
{
    auto list = std::make_unique<TFlightPlanListEditor>(fileName);
    QString error;
    if (!list->Load(error)) {
        return Failed(error);
    }
    TEditorResult result = Succeeded();
    if (const QStringList problems = list->Problems(); !problems.isEmpty()) {
        result.Messages << TEditorMessage{
            kWarning, u"These flightplans of the list can't be used; they stay in the list until you delete "
                      u"them, and a server skips them:\n"_s + problems.join(u'\n')};
    }
    fFlightPlan.reset();
    fList = std::move(list);
    return result;
}

TEditorResult TFPLEditor::NewList(const QString& fileName)
{
    const QString name = TFPLSettingsEditor::WithExtension(fileName, kListExtension);
    // Checked now because the list file is first written on saving, and that could not succeed
    // without the folder.
    if (!QFileInfo(name).absoluteDir().exists()) {
        return Failed(u"The folder of "_s + Quoted(name) + u" does not exist!"_s);
    }
    fFlightPlan.reset();
    fList = std::make_unique<TFlightPlanListEditor>(name);
    return Succeeded();
}

TUnsavedQuestion TFPLEditor::UnsavedQuestion() const
{
    using Kind = TUnsavedQuestion::Kind;
    if (fFlightPlan && fFlightPlan->Changed()) {
        return {Kind::SaveFlightPlan, u"Did you forget to save?"_s,
                u"The changed flightplan \""_s + QFileInfo(fFlightPlan->FlightPlan()).fileName() +
                    u"\" isn't saved!\nWould you like to save the changes?"_s};
    }
    if (!fList || !fList->Changed()) {
        return {};
    }
    const QString name = QFileInfo(fList->FileName()).fileName();
    // A changed list that ended up empty brings the question of deleting it instead of saving it;
    // a yes then leads to DeleteList.
    if (fList->Count() == 0) {
        return {Kind::DeleteEmptyList, u"Delete this list?"_s,
                u"The flightplanlist \""_s + name + u"\" is empty!\nWould you like to delete this flightplanlist?"_s};
    }
    return {Kind::SaveList, u"Did you forget to save?"_s,
            u"The changed flightplanlist \""_s + name + u"\" isn't saved!\nWould you like to save this flightplanlist?"_s};
}

TEditorResult TFPLEditor::AnswerUnsaved(bool yes)
{
    // The question is worked out again from the present state, so the answer applies to what is
    // changed now, not to a remembered question.
    const TUnsavedQuestion question = UnsavedQuestion();
    // A no does not discard anything here: the changes go when another file is opened or the
    // editor closes.
    if (!yes) {
        return Succeeded();
    }
    switch (question.Topic) {
    case TUnsavedQuestion::Kind::SaveFlightPlan:
        return SaveFlightPlan();
    case TUnsavedQuestion::Kind::SaveList:
        return SaveList();
    case TUnsavedQuestion::Kind::DeleteEmptyList:
        return DeleteList();
    case TUnsavedQuestion::Kind::None:
        break;
    }
    return Succeeded();
}

// --- the flight plan page ---

TEditorResult TFPLEditor::SaveFlightPlan()
{
    // Not done and without a message: there is no flight plan to save.
    if (!fFlightPlan) {
        return {};
    }
    // Faults are checked ahead of the shortcut for unchanged files, so faulty settings are
    // reported even when nothing was changed.
    if (const QStringList faults = fFlightPlan->CheckBeforeSave(); !faults.isEmpty()) {
        TEditorResult result;
        for (const QString& fault : faults) {
            result.Messages << TEditorMessage{kError, fault};
        }
        result.Messages << TEditorMessage{u"Attention"_s, u"Settings are not saved! Please fix the errors before."_s};
        return result;
    }
    // An unchanged file is not written again: it stays as it is, byte for byte.
    if (!fFlightPlan->Changed() && QFileInfo::exists(fFlightPlan->SettingsFileName())) {
        return Succeeded();
    }
    QString error;
    if (!fFlightPlan->Save(error)) {
        return Failed(error);
    }
    return Succeeded(InUseNote());
}

TEditorResult TFPLEditor::SaveFlightPlanAs(const QString& fileName)
{
    if (!fFlightPlan) {
        return {};
    }
    const QString target = TFPLSettingsEditor::WithExtension(fileName, kFlightPlanExtension);
    // QFileInfo compares the files and not the spelling, so another path to the opened plan counts
    // as a plain save and the plan is not copied onto itself.
    if (QFileInfo(target) == QFileInfo(fFlightPlan->FlightPlan())) {
        return SaveFlightPlan();
    }
    if (const QString server = ServerRunning(target); !server.isEmpty()) {
        return Failed(u"The flightplan "_s + Quoted(target) + u" is flown by the running server \""_s + server +
                      u"\" and can't be overwritten now!"_s);
    }
    // SaveFlightPlan is called for its messages: it finds the same faults and returns before
    // writing.
    if (const QStringList faults = fFlightPlan->CheckBeforeSave(); !faults.isEmpty()) {
        return SaveFlightPlan();
    }
    // A running race may have rewritten its flight plan; the copy is made of the original kept aside.
    QString source = fFlightPlan->FlightPlan();
    const QString backup = fFlightPlan->FlightPlanFile().BackupFileName();
    // The kept original is taken while a server flies the plan and the backup file exists;
    // otherwise the plan itself is the source.
    if (!ServerRunning(source).isEmpty() && QFileInfo(backup).isFile()) {
        source = backup;
    }
    QString error;
    // On success the settings editor has moved to the target, so later saves go there.
    if (!fFlightPlan->SaveAs(source, target, error)) {
        return Failed(error);
    }
    return Succeeded();
}

TEditorResult TFPLEditor::ExportSettings(const QString& fileName)
{
    if (!fFlightPlan) {
        return {};
    }
    QString error;
    // Export answers the name it wrote to, and an empty name means failure. Unsaved changes stay
    // marked as such, since an export is no save.
    if (fFlightPlan->Export(fileName, error).isEmpty()) {
        return Failed(error);
    }
    return Succeeded();
}

TEditorResult TFPLEditor::ImportSettings(const QString& fileName)
{
    QString error;
    // Import puts the values in memory and marks them changed; the plan's own settings file is
    // written by a later save.
    if (fFlightPlan && !fFlightPlan->Import(fileName, error)) {
        return Failed(error);
    }
    return Succeeded();
}

TEditorResult TFPLEditor::DeleteSettings()
{
    QString error;
    if (fFlightPlan && !fFlightPlan->DeleteSettingsFile(error)) {
        return Failed(error);
    }
    return Succeeded();
}

// --- the list page ---

TEditorResult TFPLEditor::RefuseList(const QString& listFile) const
{
    return Failed(u"The flightplanlist "_s + Quoted(listFile) + u" belongs to the server \""_s +
                  ServerOwningList(listFile) +
                  u"\", which writes it itself. Change its flightplans in the server's tab, or save this list "
                  u"under another name."_s);
}

TEditorResult TFPLEditor::SaveList()
{
    if (!fList) {
        return {};
    }
    // The owner is asked about before the shortcut below, so a server's list is refused even when
    // it is unchanged.
    if (!ServerOwningList(fList->FileName()).isEmpty()) {
        return RefuseList(fList->FileName());
    }
    if (!fList->Changed() && QFileInfo::exists(fList->FileName())) {
        return Succeeded();
    }
    QString error;
    if (!fList->Save(error)) {
        return Failed(error);
    }
    return Succeeded();
}

TEditorResult TFPLEditor::SaveListAs(const QString& fileName)
{
    if (!fList) {
        return {};
    }
    const QString target = TFPLSettingsEditor::WithExtension(fileName, kListExtension);
    // The target counts here, not the opened list: a list owned by a server may be saved under
    // another name, as the text of RefuseList suggests.
    if (!ServerOwningList(target).isEmpty()) {
        return RefuseList(target);
    }
    QString error;
    if (!fList->SaveAs(target, error)) {
        return Failed(error);
    }
    return Succeeded();
}

TEditorResult TFPLEditor::DeleteList()
{
    if (!fList) {
        return {};
    }
    if (!ServerOwningList(fList->FileName()).isEmpty()) {
        return RefuseList(fList->FileName());
    }
    QString error;
    if (!fList->DeleteFile(error)) {
        return Failed(error);
    }
    // Dropping the editor brings back the start page. It happens after the deletion has succeeded,
    // so a failed one keeps the list open.
    fList.reset();
    return Succeeded();
}
