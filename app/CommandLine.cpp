#include "CommandLine.h"

using namespace Qt::Literals::StringLiterals;

TCommandLine TCommandLine::Parse(const QStringList& arguments)
{
    TCommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--headless"_s) {
            line.Headless = true;
        } else if (argument.startsWith(u"--datadir="_s)) {
            line.DataFolder = argument.mid(10);
        } else {
            line.StartParameters << argument;
        }
    }
    return line;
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
