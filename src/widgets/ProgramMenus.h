#pragma once

#include "widgets/dialogs/WebPageOpener.h"

#include <QObject>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class TMainController;

// The "Program" and "Help" menus of the main window: the data folder, the program's exit with its
// one-time appeal for support, the maker's web pages, the help texts and the about box.
class TProgramMenus final : public QObject
{
public:
    struct THooks
    {
        TOpenWebPage OpenWebPage = OpenInBrowser;
        // Opens a folder in the system's file manager.
        std::function<void(const QString& folder)> OpenFolder;
        // Shows the appeal for support, modally, before the program closes.
        std::function<void(const QString& donationUrl)> ShowSupport;
    };

    TProgramMenus(QMainWindow& window, TMainController& controller, THooks hooks);

    // The program's close asked for from a menu or the tray: the appeal for support comes first, once.
    void ExitFromMenu();

    QMenu& ProgramMenu() const { return *mnuProgram; }
    QMenu& HelpMenu() const { return *mnuHelp; }
    // The entry of one of the two menus with this caption; none when there is no such entry.
    QAction* Entry(const QString& caption) const;

private:
    void AddProgramMenu();
    void AddHelpMenu();
    void AddPage(const QString& caption, const std::function<QString()>& address);
    void AddHelpText(const QString& caption, const struct THelpText& text);
    void Donate();

    QMainWindow& fWindow;
    TMainController& fController;
    THooks fHooks;
    QMenu* mnuProgram;
    QMenu* mnuHelp;
};
