/*
 * Reads name and number pairs from a comma-separated file and looks numbers up by name. Names are
 * shortened while reading, so a lookup takes the name as the server's output writes it.
 */
#include "supervision/CompetitionNumbers.h"

#include "core/FileFunctions.h"

namespace {

constexpr int kFieldCount = 5;

// The server shortens a first name to its initial in its output ("J.Smith"); the file has it in full.
QString NameAsTheServerWritesIt(const QString& name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // "John.Smith" becomes "J.Smith"; a name without a dot stays as it is.
    return dot < 0 || name.isEmpty() ? name : name.left(1) + QLatin1Char('.') + name.mid(dot + 1);
}

} // namespace

std::pair<QString, QString> TCompetitionNumbers::PairOfLine(const QString& line)
{
    QString fields[kFieldCount];
    QString rest = line;
    // Fields that a short line lacks stay empty, and whatever follows the fifth is dropped.
    for (QString& field : fields) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            field = rest;
            rest.clear();
        } else {
            field = rest.left(comma);
            rest = rest.mid(comma + 1);
        }
    }
    return {NameAsTheServerWritesIt(fields[2]), fields[4]};
}

void TCompetitionNumbers::ReadRaceResultFile(const QString& fileName)
{
    fUserCN.clear();
    if (fileName.isEmpty()) {
        return;
    }
    for (const QString& line : ReadTextFileLines(fileName)) {
        fUserCN.push_back(PairOfLine(line));
    }
}

QString TCompetitionNumbers::GetCNNumberForName(const QString& name) const
{
    if (name.compare(QLatin1String("SERVER"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("TEXT");
    }
    // When a name is listed twice, the number nearer the start of the file is returned.
    for (const auto& [pilot, number] : fUserCN) {
        if (pilot.compare(name, Qt::CaseInsensitive) == 0) {
            return number;
        }
    }
    return {};
}
