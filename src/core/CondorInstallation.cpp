/*
 * Finds the installed simulator through the registry and accepts a folder only when the dedicated
 * server's executable is in it.
 */
#include "CondorInstallation.h"

#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

const std::u16string kCondorKey = u"SOFTWARE\\Condor";

QString readValue(const platform::Registry& registry, platform::RegistryRoot root, const std::u16string& name)
{
    // A missing value reads as empty text, which IsCondorDirectory refuses.
    return QString::fromStdU16String(registry.readString(root, kCondorKey, name).value_or(std::u16string()));
}

} // namespace

bool IsCondorDirectory(const QString& directory)
{
    // Empty is refused first, because QDir takes an empty path as the current directory.
    return !directory.isEmpty() && QFileInfo(QDir(directory).filePath(u"CondorDedicated.exe"_s)).isFile();
}

QString GetCondorInstallDir(const platform::Registry& registry)
{
    for (const auto root : {platform::RegistryRoot::CurrentUser, platform::RegistryRoot::LocalMachine}) {
        // The user's entry wins, but one whose folder lacks the executable falls through to the
        // machine-wide entry.
        const QString directory = readValue(registry, root, u"InstallDir");
        if (IsCondorDirectory(directory)) {
            return directory;
        }
    }
    return {};
}

QString GetCondorLanguage(const platform::Registry& registry)
{
    return readValue(registry, platform::RegistryRoot::CurrentUser, u"Language");
}
