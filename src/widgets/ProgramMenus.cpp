/*
 * Adds the program and help menus to a window's menu bar and connects their entries to the
 * controller or to the caller's hooks. OpenWebPage must be set, while OpenFolder and ShowSupport
 * may be empty and are checked before use. Donating and the support request on exit share the
 * Paypal setting, which is saved at once so that the request is not repeated. The window is the
 * parent of this object, and the controller must live as long as the entries can be clicked.
 */
#include "widgets/ProgramMenus.h"

#include "orchestration/MainController.h"
#include "settings/PendrelConfigFile.h"
#include "widgets/dialogs/AboutDialog.h"
#include "widgets/dialogs/HelpTexts.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::Literals::StringLiterals;

TProgramMenus::TProgramMenus(QMainWindow& window, TMainController& controller, THooks hooks)
    : QObject(&window), fWindow(window), fController(controller), fHooks(std::move(hooks))
{
    AddProgramMenu();
    AddHelpMenu();
}

void TProgramMenus::AddProgramMenu()
{
    // The program's own menu comes first, before the menus of the server commands.
    QMenuBar* bar = fWindow.menuBar();
    mnuProgram = new QMenu(u"&Program"_s, bar);
    // On an empty bar value(0) is null, and insertMenu then appends.
    bar->insertMenu(bar->actions().value(0), mnuProgram);
    connect(mnuProgram->addAction(u"Open Pendrel directory"_s), &QAction::triggered, this, [this] {
        if (fHooks.OpenFolder) {
            fHooks.OpenFolder(fController.AppDirectory());
        }
    });
    QAction* options = mnuProgram->addAction(u"Options"_s);
    options->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(options, &QAction::triggered, this, [this] { fController.RunSetup(); });
    mnuProgram->addSeparator();
    QAction* exit = mnuProgram->addAction(u"Exit Pendrel"_s);
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, [this] { ExitFromMenu(); });
}

void TProgramMenus::AddHelpMenu()
{
    mnuHelp = fWindow.menuBar()->addMenu(u"&Help"_s);
    // Read at each click, not when the menu is built, so a changed setting takes effect without
    // rebuilding the menu.
    const auto site = [this] { return fController.Config().Configuration.ServiceAddresses.ProgramSite; };
    AddPage(u"Online Help"_s, [site] { return site() + u"/help"_s; });
    // constLast is the entry just added, so this must directly follow its AddPage call.
    mnuHelp->actions().constLast()->setShortcut(QKeySequence(Qt::Key_F1));
    AddPage(u"Show changelog"_s, [site] { return site() + u"/changelog"_s; });
    AddPage(u"Pendrel-Website"_s, site);
    connect(mnuHelp->addAction(u"Donate"_s), &QAction::triggered, this, [this] { Donate(); });
    AddPage(u"Request a feature or send a bug report"_s,
            [this] { return fController.Config().Configuration.ServiceAddresses.FeatureRequests; });
    mnuHelp->addSeparator();
    AddHelpText(u"Show Magic Commands help"_s, THelpText::MagicCommands());
    AddHelpText(u"Show Startparameter help"_s, THelpText::StartParameters());
    AddHelpText(u"Show OpenSSL toolkit license"_s, THelpText::OpenSslLicense());
    mnuHelp->addSeparator();
    connect(mnuHelp->addAction(u"About Pendrel"_s), &QAction::triggered, this, [this] {
        auto* about = new TfrmAbout(fController.Config().Configuration.ServiceAddresses, &fWindow,
                                    fHooks.OpenWebPage);
        about->open();
    });
}

void TProgramMenus::AddPage(const QString& caption, const std::function<QString()>& address)
{
    // The address function is copied into the connection, because it is called long after this
    // method has returned.
    connect(mnuHelp->addAction(caption), &QAction::triggered, this, [this, address] { fHooks.OpenWebPage(address()); });
}

void TProgramMenus::AddHelpText(const QString& caption, const THelpText& text)
{
    connect(mnuHelp->addAction(caption), &QAction::triggered, this,
            [this, text] { text.Show(fController.AppDirectory(), &fWindow); });
}

// Whoever donated is not asked again when closing.
void TProgramMenus::Donate()
{
    TConfiguration& config = fController.Config().Configuration;
    fHooks.OpenWebPage(config.ServiceAddresses.Donation);
    config.Paypal = true;
    fController.SaveSettings();
}

void TProgramMenus::ExitFromMenu()
{
    TConfiguration& config = fController.Config().Configuration;
    if (!config.Paypal && fHooks.ShowSupport) {
        fWindow.hide();
        fHooks.ShowSupport(config.ServiceAddresses.Donation);
        config.Paypal = true;
        fController.SaveSettings();
    }
    // close runs the window's own close handling, which can refuse. The window may have been
    // hidden above and must then be shown again; for a visible one show changes nothing.
    if (!fWindow.close()) {
        fWindow.show();
    }
}

// Finds an entry by its exact caption, the program menu first, and returns null when neither menu
// has it.
QAction* TProgramMenus::Entry(const QString& caption) const
{
    for (const QMenu* menu : {mnuProgram, mnuHelp}) {
        for (QAction* action : menu->actions()) {
            if (action->text() == caption) {
                return action;
            }
        }
    }
    return nullptr;
}
