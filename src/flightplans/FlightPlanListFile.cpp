/*
 * Reads a list of flight-plan paths into Entries and writes Entries back, both in the system code
 * page. Each call first clears the error text, so ErrorString() speaks of the latest one.
 */
#include "FlightPlanListFile.h"

#include "core/SystemCodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

bool TFlightPlanListFile::Load(const QString& fileName)
{
    Entries.clear();
    fError.clear();
    QFile file(fileName);
    // Also turns away a directory of that name.
    if (!QFileInfo(fileName).isFile()) {
        fError = u"The file does not exist."_s;
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        fError = file.errorString();
        return false;
    }
    // CR LF, LF and a lone CR all end a line.
    const QString text = SystemCodePage::decode(file.readAll());
    for (const QString& line : text.split(QRegularExpression(u"\r\n|\n|\r"_s))) {
        if (const QString path = line.trimmed(); !path.isEmpty()) {
            Entries << path;
        }
    }
    return true;
}

bool TFlightPlanListFile::Save(const QString& fileName) const
{
    fError.clear();
    QByteArray bytes;
    for (const QString& path : Entries) {
        bytes += SystemCodePage::encode(path) + "\r\n";
    }
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any of the three steps leaves the old list in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        fError = file.errorString();
        return false;
    }
    return true;
}
