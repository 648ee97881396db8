/*
 * Passes INI documents between disk and caller: the caller loads one, changes keys in it and hands
 * the same document to Save, which checks the written values before the disk is touched.
 */
#include "SharedIniFile.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace SharedIniFile {

std::optional<TIniDocument> Load(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        return std::nullopt;
    }
    TIniDocument ini;
    if (!ini.loadFromFile(fileName, TIniDocument::Encoding::SystemCodePage)) {
        return std::nullopt;
    }
    return ini;
}

std::optional<TIniDocument> LoadForUpdate(const QString& fileName)
{
    if (fileName.isEmpty()) {
        return std::nullopt;
    }
    // Also true for a directory, which Load then rejects, so the caller gets nothing instead of an
    // empty document.
    if (QFileInfo::exists(fileName)) {
        return Load(fileName);
    }
    TIniDocument ini;
    // Parsing zero bytes gives a new file the same encoding setting as a loaded one.
    ini.loadFromBytes({}, TIniDocument::Encoding::SystemCodePage);
    return ini;
}

bool Save(TIniDocument& ini, const QString& fileName, QString* error)
{
    const QString refusedKey = ini.firstWrittenKeyOutsideCodePage();
    if (!refusedKey.isEmpty()) {
        if (error) {
            *error = OutsideCodePageMessage(refusedKey);
        }
        return false;
    }
    const bool saved = ini.saveToFile(fileName);
    // Success empties the text, so no earlier message lingers.
    if (error) {
        *error = saved ? QString() : ini.errorString();
    }
    return saved;
}

QString OutsideCodePageMessage(const QString& key)
{
    return u"The value of \"%1\" holds letters the server program cannot take: it reads only the letters "
           "of its 8-bit code page. The value was not saved."_s.arg(key);
}

} // namespace SharedIniFile
