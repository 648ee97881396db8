#include "SharedIniFile.h"

#include <QFileInfo>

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
    if (QFileInfo::exists(fileName)) {
        return Load(fileName);
    }
    TIniDocument ini;
    ini.loadFromBytes({}, TIniDocument::Encoding::SystemCodePage);
    return ini;
}

bool Save(TIniDocument& ini, const QString& fileName)
{
    return ini.saveToFile(fileName);
}

} // namespace SharedIniFile
