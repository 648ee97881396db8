/*
 * Sends server lines with awkward names and texts through the log, saves it as a CSV file and has
 * a separate parser split that file again. The rows read back are compared with the intended
 * fields, which tests quoting and separators as a reader of the file meets them, without relying
 * on the writer's own rules. It needs python3 on the search path.
 */
#include "ServerLogsFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads the CSV file with Python's csv module, as a spreadsheet's import would split it; the rows as
// lists of fields.
QJsonArray RowsReadByPython(const QString& fileName)
{
    // strict=True turns malformed quoting into an error, and newline="" leaves line breaks inside
    // fields to the csv module.
    const QString script = uR"(import csv, json, sys
with open(sys.argv[1], encoding="cp1252", newline="") as f:
    print(json.dumps(list(csv.reader(f, delimiter=";", strict=True))))
)"_s;
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, script, fileName});
    // waitForFinished is also false when Python could not be started; the empty result then fails
    // the caller's comparison as well.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

QJsonArray Row(const QStringList& fields)
{
    QJsonArray row;
    for (const QString& field : fields) {
        row.append(field);
    }
    return row;
}

TEST_F(ServerLogsFixture, CsvLogOfAwkwardNamesReadsBackFieldByField)
{
    Config().UseUTC = true;
    Logfile().SaveAsCSV = true;
    Logfile().Filename = u"race.csv"_s;
    fLogs->ScanRaceResultFiles();
    // Tom's number in the last expected row comes from this file; the other names are not in it,
    // so their number fields are empty.
    WriteRaceResult(u"DSRace1 a.csv"_s, RaceResultOf({{u"Tom"_s, u"T1"_s}}));
    for (const QString& line : {u"Smith,John: hi, all"_s, u"Bob \"Ace\"; Smith: =1+1"_s,
                                u"=HYPERLINK(\"x\") landed."_s, u"Tom: two\tparts"_s}) {
        fLogs->WriteServerOutput(line);
    }

    fLogs->SaveLogfile();

    const QString stamp = u"2012-02-04 13:05:07"_s;
    // The quotes of the file are gone after parsing, but the apostrophe in front of a formula is
    // part of the value and remains.
    const QJsonArray expected{
        Row({stamp, u"Smith,John"_s, QString(), u"hi, all"_s}),
        Row({stamp, u"Bob \"Ace\"; Smith"_s, QString(), u"'=1+1"_s}),
        Row({stamp, u"'=HYPERLINK(\"x\")"_s, QString(), u"Landed"_s}),
        Row({stamp, u"Tom"_s, u"T1"_s, u"two\tparts"_s}),
    };
    const QJsonArray read = RowsReadByPython(QDir(LogsFolder()).filePath(u"race.csv"_s));
    EXPECT_EQ(QJsonDocument(read).toJson(QJsonDocument::Compact).toStdString(),
              QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString());
}

} // namespace
