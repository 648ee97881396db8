#pragma once

#include "platform/Registry.h"

#include <QString>

// The registry of a system that has none: an INI file whose sections are the keys, written as
// "HKEY_CURRENT_USER\SOFTWARE\Condor" or "HKEY_LOCAL_MACHINE\SOFTWARE\Condor", and whose keys
// are the values, for example InstallDir=/home/me/Condor2. The file is read at every query,
// so a user's edit counts at once.
class TIniFileRegistry final : public platform::Registry
{
public:
    explicit TIniFileRegistry(QString fileName) : fFileName(std::move(fileName)) {}

    // "Pendrel/registry.ini" in the user's configuration folder (~/.config on Linux).
    static QString defaultFileName();

    std::optional<std::u16string> readString(platform::RegistryRoot root, const std::u16string& key,
                                             const std::u16string& valueName) const override;

    const QString& fileName() const { return fFileName; }

private:
    QString fFileName;
};
