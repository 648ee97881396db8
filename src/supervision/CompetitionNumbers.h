#pragma once

#include <QString>

#include <utility>
#include <vector>

// The pilots' competition numbers of one race, as the server's race result file lists them (the name in
// the third comma-separated field, the number in the fifth).
class TCompetitionNumbers
{
public:
    // Replaces the table by the pairs of the file; empty when the file cannot be read.
    void ReadRaceResultFile(const QString& fileName);
    void Clear() { fUserCN.clear(); }

    // "TEXT" for the server itself; empty for a name the file does not list.
    QString GetCNNumberForName(const QString& name) const;

    // A pair of a line of the file: name, number.
    static std::pair<QString, QString> PairOfLine(const QString& line);

private:
    std::vector<std::pair<QString, QString>> fUserCN;
};
