/*
 * Turns the program's arguments into a TCommandLine, and a TCommandLine back into the arguments of
 * a restarted instance. Parse only records what it finds and leaves acting on it to the caller. An
 * option added to Parse therefore also needs its text in Usage and, if it has to survive a
 * restart, a place in RestartArguments.
 */
#include "CommandLine.h"

using namespace Qt::Literals::StringLiterals;

TCommandLine TCommandLine::Parse(const QStringList& arguments)
{
    TCommandLine line;
    // Index 0 holds the program itself, so the options begin at 1.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--headless"_s) {
            line.Headless = true;
        } else if (argument == u"--help"_s || argument == u"-h"_s) {
            line.ShowHelp = true;
        } else if (argument == u"--version"_s) {
            line.ShowVersion = true;
        } else if (argument.startsWith(u"--datadir="_s)) {
            // "--datadir=" is 10 characters long, so --datadir=/srv/p gives /srv/p. With nothing
            // after the equals sign the folder is empty and counts as not given.
            line.DataFolder = argument.mid(10);
        } else if (argument.startsWith(u'-')) {
            // Passed on as a start parameter, a mistyped option would be ignored without a word.
            if (line.UnknownOption.isEmpty()) {
                // The first unknown option is kept and later ones do not replace it, so the
                // message names the leftmost.
                line.UnknownOption = argument;
            }
        } else {
            line.StartParameters << argument;
        }
    }
    return line;
}

QString TCommandLine::Usage(const QString& program)
{
    return uR"(Usage: %1 [--headless] [--datadir=<folder>] [start parameter...]

Pendrel supervises dedicated servers of the Condor soaring simulator.

Options:
  --headless          run without a window: the program log goes to standard output,
                      questions take their unattended answers, SIGTERM or Ctrl-C closes
                      every server and then the program
  --datadir=<folder>  keep the settings (Pendrel.ini) and the logs in <folder> instead of
                      the program's own folder
  --help, -h          show this text and end
  --version           show the program's version and end

Start parameters (any letter case):
  STARTALLSERVERS     start every server that is not running yet
  STARTSERVER<n>      start the n-th server, counting the server tabs from 1
  STARTFROMRESTART    given by Pendrel itself when it restarts

Start parameters and the magic file's commands are described in Startparameter.txt and
MagicCommands.txt beside the program (Help menu).
)"_s.arg(program);
}

QStringList TCommandLine::RestartArguments(const QString& restartParameter) const
{
    QStringList arguments;
    if (Headless) {
        arguments << u"--headless"_s;
    }
    if (!DataFolder.isEmpty()) {
        arguments << u"--datadir="_s + DataFolder;
    }
    return arguments << restartParameter;
}
