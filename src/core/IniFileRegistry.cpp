/*
 * Answers registry queries from an INI document that is loaded for the one call and then dropped.
 */
#include "IniFileRegistry.h"

#include "IniDocument.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

QString TIniFileRegistry::defaultFileName()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(u"Pendrel/registry.ini"_s);
}

std::optional<std::u16string> TIniFileRegistry::readString(platform::RegistryRoot root, const std::u16string& key,
                                                           const std::u16string& valueName) const
{
    TIniDocument document;
    // Automatic lets a file without a mark be UTF-8 or in the system code page. An unreadable file
    // counts as a missing value.
    if (!document.loadFromFile(fFileName, TIniDocument::Encoding::Automatic)) {
        return std::nullopt;
    }
    // Every root other than CurrentUser is looked up under the local machine's name.
    const QString rootName =
        root == platform::RegistryRoot::CurrentUser ? u"HKEY_CURRENT_USER"_s : u"HKEY_LOCAL_MACHINE"_s;
    const auto value = document.value(rootName + u'\\' + QString::fromStdU16String(key),
                                      QString::fromStdU16String(valueName));
    if (!value) {
        return std::nullopt;
    }
    return value->toStdU16String();
}
