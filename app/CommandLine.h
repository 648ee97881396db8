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
};
