#pragma once

#include <QString>

namespace platform {
class Registry;
}

// The simulator's installation as its installer registered it under "SOFTWARE\Condor".
QString GetCondorInstallDir(const platform::Registry& registry);
QString GetCondorLanguage(const platform::Registry& registry);
bool IsCondorDirectory(const QString& directory);
