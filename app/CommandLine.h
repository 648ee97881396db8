#pragma once

#include <QString>
#include <QStringList>

// The program's own options, apart from the start parameters that go to the controller.
struct TCommandLine
{
    bool Headless = false;
    // Stands in for the program's folder when choosing the data folder (--datadir=<folder>).
    QString DataFolder;
    QStringList StartParameters;

    static TCommandLine Parse(const QStringList& arguments);
    // The arguments of the instance that takes over after a restart: the same program options, and
    // instead of the start parameters (the servers run already) the one that marks the restart.
    QStringList RestartArguments(const QString& restartParameter) const;
};
