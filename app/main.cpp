// Pendrel: with its window, or with --headless without one (the program log on standard output;
// SIGTERM or Ctrl-C closes every server and then the program).

#include "CommandLine.h"
#include "DisplayCheck.h"
#include "HeadlessView.h"
#include "OrderlyClose.h"
#include "SignalPipe.h"
#include "core/IniFileRegistry.h"
#include "core/ProgramVersion.h"
#include "orchestration/CalendarGreeting.h"
#include "orchestration/InstanceGuard.h"
#include "orchestration/MainController.h"
#include "orchestration/PowerAction.h"
#include "orchestration/ReportingServices.h"
#include "platform/Clock.h"
#include "platform/Power.h"
#include "platform/WindowSystem.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/ClockWaits.h"
#include "supervision/UserQuestions.h"
#include "widgets/DialogQuestions.h"
#include "widgets/MainWindow.h"
#include "widgets/PictureIcons.h"
#include "widgets/ProgramMenus.h"
#include "widgets/TrayIcon.h"
#include "widgets/dialogs/OnlineUpdateDialog.h"
#include "widgets/dialogs/SupportDialog.h"
#include "widgets/settings/SettingsDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Waits is built from Clock, so Clock has to stay declared above it. Both run functions create
// these parts before the controller that is given them, so they are destroyed after it.
struct TSystemParts
{
    std::unique_ptr<platform::WindowSystem> Windows = platform::createSystemWindowSystem();
    platform::SystemClock Clock;
    TClockWaits Waits{Clock};
    TIniFileRegistry Registry{TIniFileRegistry::defaultFileName()};
    std::unique_ptr<platform::Power> Power = platform::createSystemPower();
};

// Call it only once the application object exists, because applicationDirPath depends on it. A
// relative data folder is resolved against the working directory: --datadir=data, started in /srv,
// gives /srv/data.
TMainController::StartOptions startOptions(const TCommandLine& line)
{
    TMainController::StartOptions options;
    options.ProgramDirectory = line.DataFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                         : QDir(line.DataFolder).absolutePath();
    options.UserDirectory = UserDataDirectory();
    // A folder that does not exist yet counts as writable; only an existing one without write
    // permission gives false.
    options.ProgramDirectoryWritable =
        QFileInfo(options.ProgramDirectory).isWritable() || !QFileInfo::exists(options.ProgramDirectory);
    options.Arguments = line.StartParameters;
    options.InstanceLockFile = TInstanceGuard::DefaultLockFile();
    return options;
}

// Everything of this instance is closed and its locks are free: the new one may take over.
int StartNewInstance(const TCommandLine& line)
{
    // Started detached, the new process lives on when this one ends. If it cannot be started, the
    // exit code is 1 instead of the event loop's result.
    const bool started =
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                line.RestartArguments(TMainController::kRestartParameter),
                                QCoreApplication::applicationDirPath());
    return started ? 0 : 1;
}

// Runs the controller on a QCoreApplication, which needs no display. The callbacks hold references
// to locals of this function, so they are valid only until it returns; the event loop runs
// entirely within that time.
int runHeadless(int argc, char** argv, const TCommandLine& line)
{
    QCoreApplication application(argc, argv);
    TSystemParts system;
    THeadlessQuestions questions;
    THeadlessView view;
    TMainController controller({*system.Windows, system.Clock, system.Waits, questions, system.Registry,
                                nullptr, &view, system.Power.get()});
    controller.PowerAction().OnCloseProgram = [] { QCoreApplication::quit(); };
    if (!controller.Start(startOptions(line))) {
        controller.FinishClose();
        return 1;
    }
    // Four times the configured timeout but at least 30 seconds, in milliseconds: a Timeout of 10
    // gives 40,000, a Timeout of 5 gives 30,000 rather than 20,000.
    const int limitMs = std::max(30, controller.Config().Configuration.Timeout * 4) * 1000;
    TOrderlyClose closing(controller, limitMs, [] { QCoreApplication::quit(); });
    controller.OnCloseRequested = [&closing] {
        if (!closing.Running()) {
            closing.Begin();
        }
    };
    // Declared after closing, so it is destroyed first and its callback cannot reach a closing
    // that is gone. Unlike a close request, which is ignored while a close is running, a repeated
    // signal cuts the waiting short.
    TSignalPipe signalPipe([&closing](int) {
        if (closing.Running()) {
            closing.Hurry();
        } else {
            closing.Begin();
        }
    });
    // The servers keep running for the instance that takes over.
    controller.OnCloseForRestart = [&controller] {
        // The zero timer puts this off until control is back in the event loop, so FinishClose
        // does not run inside the callback that asked for the restart.
        QTimer::singleShot(0, [&controller] {
            controller.FinishClose();
            QCoreApplication::quit();
        });
    };
    const int result = QCoreApplication::exec();
    // Runs after the event loop has ended and before a new instance is started, on a restart as on
    // a plain end.
    controller.Reporting().FinishDeliveries();
    return controller.Restarting() ? StartNewInstance(line) : result;
}

// Follows the same course as runHeadless, with the window as the controller's view and as parent
// of the questions. The window is declared before the controller, the menus and the tray icon,
// which refer to it, so it is destroyed after them. There is no TOrderlyClose here: ending the
// program goes through closing the window.
int runWindow(int argc, char** argv, const TCommandLine& line)
{
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    TSystemParts system;
    TfrmMain window;
    TDialogQuestions questions(&window);
    TMainController controller({*system.Windows, system.Clock, system.Waits, questions, system.Registry,
                                nullptr, &window, system.Power.get()});
    controller.PowerAction().OnCloseProgram = [] { QCoreApplication::quit(); };
    // Window and controller need each other: the controller takes the window as its view when it
    // is built, so the way back can be set only now, and it is set before Start.
    window.SetController(&controller);
    controller.OnRunSetup = [&controller, &window] { return ShowSettingsDialog(controller, &window); };
    if (!controller.Start(startOptions(line))) {
        // The window never opens: say why where the operator looks.
        QMessageBox::critical(nullptr, u"Pendrel"_s,
                              controller.ProgramLog().value(controller.ProgramLog().size() - 1));
        controller.FinishClose();
        return 1;
    }
    window.setWindowTitle(window.windowTitle() + CalendarGreeting(QDate::currentDate()));
    TProgramMenus menus(window, controller,
                        {OpenInBrowser,
                         [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); },
                         [&window](const QString& donationUrl) { (new TfrmSupport(donationUrl, &window))->exec(); }});
    // The first callback reads MinimizeToTray from the configuration whenever it is called, so no
    // copy made here can go stale when the setting changes.
    TTrayIcon tray(window,
                   {[&controller] { return controller.Config().Configuration.MinimizeToTray; },
                    [&menus] { menus.ExitFromMenu(); }},
                   QSystemTrayIcon::isSystemTrayAvailable());
    if (controller.Config().Configuration.NewVersionCheck) {
        TfrmOnlineUpdate::CheckAtStart(&window, controller.Config().Configuration.ServiceAddresses);
    }
    window.KeepPosition();
    window.show();
    controller.OnCloseRequested = [&window] { window.close(); };
    // A signal takes the same way as closing the window by hand, so the window's own close
    // handling decides what follows.
    TSignalPipe signalPipe([&window](int) { window.close(); });
    // Closing the window leaves the servers running, as a restart needs; the operator may refuse it.
    controller.OnCloseForRestart = [&controller, &window] {
        // The window is the timer's context object: if it is destroyed before the timer fires, the
        // call is dropped.
        QTimer::singleShot(0, &window, [&controller, &window] {
            // close() returns false when the window does not accept it. The program then runs on,
            // and the controller has to be told that the restart is off.
            if (window.close()) {
                QApplication::quit();
            } else {
                controller.RestartRefused();
            }
        });
    };
    const int result = QApplication::exec();
    controller.Reporting().FinishDeliveries();
    return controller.Restarting() ? StartNewInstance(line) : result;
}

// Answers that need no application object, and so no display: help, version, a wrong option and
// the window mode without a display. Nothing when the program is to run.
std::optional<int> AnswerWithoutRunning(const TCommandLine& line, const QString& program)
{
    const auto print = [](std::FILE* stream, const QString& text) {
        std::fputs(text.toLocal8Bit().constData(), stream);
    };
    // The order of the checks is their precedence: an unknown option wins over --help, and --help
    // over --version. So "--help --foo" prints the error with the usage to standard error and
    // returns 2.
    if (!line.UnknownOption.isEmpty()) {
        print(stderr, u"%1: unknown option %2\n\n"_s.arg(program, line.UnknownOption) + TCommandLine::Usage(program));
        return TCommandLine::kUsageError;
    }
    if (line.ShowHelp) {
        print(stdout, TCommandLine::Usage(program));
        return 0;
    }
    if (line.ShowVersion) {
        print(stdout, u"Pendrel "_s + ProgramFileVersion() + u'\n');
        return 0;
    }
    // Has to come before a QApplication is built, which would end the program itself. A headless
    // run skips the check.
    if (!line.Headless && !TDisplayCheck(QProcessEnvironment::systemEnvironment()).HasDisplay()) {
        print(stderr, TDisplayCheck::NoDisplayMessage());
        return 1;
    }
    return std::nullopt;
}

} // namespace

// The arguments are read before any application object exists, because they decide whether it is a
// QCoreApplication or a QApplication.
int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const TCommandLine line = TCommandLine::Parse(arguments);
    // For /opt/p/pendrel the messages name only "pendrel". value(0) gives an empty string rather
    // than failing when argc is 0.
    if (const auto answer = AnswerWithoutRunning(line, QFileInfo(arguments.value(0)).fileName())) {
        return *answer;
    }
    return line.Headless ? runHeadless(argc, argv, line) : runWindow(argc, argv, line);
}
