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
