#pragma once

#include <QString>
#include <QStringList>

// The program's own options, apart from the start parameters that go to the controller.
struct TCommandLine
{
    bool Headless = false;
    bool ShowHelp = false;
    bool ShowVersion = false;
    // Stands in for the program's folder when choosing the data folder (--datadir=<folder>).
    QString DataFolder;
    QStringList StartParameters;
    // An option the program does not know; a start parameter never begins with "-".
    QString UnknownOption;

    // Exit code of a command line that names an unknown option.
    static constexpr int kUsageError = 2;

    static TCommandLine Parse(const QStringList& arguments);
    // What --help prints: the options, the start parameters and where to read more.
    static QString Usage(const QString& program);
    // The arguments of the instance that takes over after a restart: the same program options, and
    // instead of the start parameters (the servers run already) the one that marks the restart.
    QStringList RestartArguments(const QString& restartParameter) const;
};
