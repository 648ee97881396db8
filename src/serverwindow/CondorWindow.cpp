/*
 * Finds the handles of one server's windows in the process inventory. NewData stores the process
 * and runs FindControls, which takes the first main form with the translated title and looks up
 * its controls by class or, for the list boxes, by class and position. Complete then tells whether
 * every handle was found, while GetDialogBox searches the stored process anew on each call.
 */
#include "CondorWindow.h"

#include "CondorTranslation.h"
#include "ProcessItem.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMainClass = u"TDedicatedForm"_s;
const QString kMessageClass = u"TspMessageForm"_s;
const QString kMemoClass = u"TspSkinMemo"_s;
const QString kEditClass = u"TspSkinEdit"_s;
const QString kListBoxClass = u"TspListBox"_s;

// Each area bounds where a list box's top-left corner may lie, not its size. The three boxes share
// a class, so position alone tells them apart: a corner at (520, 230) is the user box, one at
// (520, 120) the server box.
constexpr TCondorWindow::Area kFlightBoxArea{0, 0, 100, 120};
constexpr TCondorWindow::Area kUserBoxArea{500, 200, 600, 250};
constexpr TCondorWindow::Area kServerBoxArea{500, 100, 600, 150};

// A top-level window of the given class whose title begins with the given text and that has controls.
bool isFormOf(const TWindowItem& window, const QString& itemClass, const QString& titleStart)
{
    // An empty title start is refused because every title begins with it, and any form of the
    // class would then match.
    return window.Handle() != 0 && window.ItemClass() == itemClass && !titleStart.isEmpty() &&
           window.Title().startsWith(titleStart) && window.ControlsCount() > 0;
}

} // namespace

// The path is kept in lower case, so whatever is compared with Path() must be lower case too. The
// translation is held by pointer and must outlive this object; its title is read at each search,
// so a refreshed one takes effect.
TCondorWindow::TCondorWindow(const QString& condorPath, const TCondorTranslation& condorTranslation)
    : fPath(condorPath.toLower()), fCondorTranslation(&condorTranslation)
{
}

QString TCondorWindow::ExecutablePath(const QString& serverDirectory)
{
    const QString path = QDir(serverDirectory).filePath(u"CondorDedicated.exe"_s);
    // The inventory sees the path the system resolved, links and ".." included.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty when the file does not exist; the cleaned path then stands in,
    // with ".." resolved in the text only.
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

void TCondorWindow::Clear()
{
    fProcess = nullptr;
    fMainHandle = fServerOutput = fUserInput = fFlightBox = fUserBox = fServerBox = 0;
}

void TCondorWindow::NewData(const TProcessItem* newProcess)
{
    // The process is borrowed, not copied: it must stay alive until the next NewData or Clear.
    fProcess = newProcess;
    FindControls();
}

bool TCondorWindow::Complete() const
{
    return fMainHandle != 0 && fServerOutput != 0 && fUserInput != 0 && fFlightBox != 0 && fUserBox != 0 &&
           fServerBox != 0;
}

void TCondorWindow::FindControls()
{
    // Without a process or a matching form the handles keep their earlier values; only Clear sets
    // them to 0.
    if (!fProcess) {
        return;
    }
    for (const TWindowItem& window : fProcess->Windows()) {
        if (!isFormOf(window, kMainClass, fCondorTranslation->ServerWindowTitle())) {
            continue;
        }
        fMainHandle = window.Handle();
        // A control that is not found leaves 0 in its handle, which makes Complete false although
        // the main window was found.
        fServerOutput = FindControlByClass(window, kMemoClass);
        fUserInput = FindControlByClass(window, kEditClass);
        fFlightBox = FindControlInArea(window, kListBoxClass, kFlightBoxArea);
        fUserBox = FindControlInArea(window, kListBoxClass, kUserBoxArea);
        fServerBox = FindControlInArea(window, kListBoxClass, kServerBoxArea);
        return;
    }
}

platform::WindowHandle TCondorWindow::GetDialogBox(const QString& title) const
{
    if (!fProcess) {
        return 0;
    }
    for (const TWindowItem& window : fProcess->Windows()) {
        if (isFormOf(window, kMessageClass, title)) {
            return window.Handle();
        }
    }
    return 0;
}

platform::WindowHandle TCondorWindow::FindControlByClass(const TWindowItem& window, const QString& itemClass)
{
    for (const TControlItem& control : window.Controls()) {
        if (control.ItemClass() == itemClass) {
            return control.Handle();
        }
    }
    return 0;
}

platform::WindowHandle TCondorWindow::FindControlInArea(const TWindowItem& window, const QString& itemClass,
                                                        const Area& area)
{
    for (const TControlItem& control : window.Controls()) {
        const platform::Rect& rect = control.Rect();
        if (control.ItemClass() == itemClass && rect.left >= area.Left && rect.left <= area.Right &&
            rect.top >= area.Top && rect.top <= area.Bottom) {
            return control.Handle();
        }
    }
    return 0;
}
