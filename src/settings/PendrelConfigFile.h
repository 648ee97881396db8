#pragma once

#include "settings/Configuration.h"

#include <QString>

#include <optional>
#include <vector>

struct THostIniFile;

// The program's settings file "Pendrel.ini": UTF-8 with byte-order mark, CR LF. The file is read
// whole and written back whole; sections and keys the settings do not own stay as they are.
class TPendrelConfigFile
{
public:
    static inline const QString kFileName = QStringLiteral("Pendrel.ini");

    // path: the settings directory. With loadSettings, an 8-bit file is converted to UTF-8 first and
    // the settings are loaded; otherwise Configuration stays empty until assigned or loaded.
    TPendrelConfigFile(const QString& path, bool loadSettings);
    ~TPendrelConfigFile() { Clear(); }
    TPendrelConfigFile(const TPendrelConfigFile&) = default;
    TPendrelConfigFile& operator=(const TPendrelConfigFile&) = default;

    const QString& ConfigFile() const { return fConfigFile; }
    const TConfiguration& DefaultConfig() const { return fDefaultConfig; }
    const TDedicatedServerConfig& DefaultServerConfig() const { return fDefaultServerConfig; }

    TConfiguration Configuration;

    // False when the file exists but cannot be read; Configuration then stays as it was.
    bool Load(bool ansiVersion = false);
    // False when the file cannot be read or written; errorString() says why. The file on disk
    // is then unchanged.
    bool Save() { return SaveConfig(Configuration); }
    void Clear() { ClearConfig(Configuration); }
    void Assign(const TPendrelConfigFile& source) { *this = source; }

    std::optional<TConfiguration> LoadConfig(bool ansiVersion) const;
    bool SaveConfig(const TConfiguration& configuration);
    // Writes the settings as a file of their own, nothing of the file there kept, and swaps it in at
    // once: a failure leaves the file there as it was. errorString() says why.
    bool SaveConfigAsNewFile(const TConfiguration& configuration);
    QString errorString() const { return fError; }

    // An 8-bit settings file becomes UTF-8 with byte-order mark, every section kept.
    void CheckFileType();

    // 0: no settings file; 1: its Options key UseAppDir is true; 2: it is false or absent.
    int CheckAppDirUse() const;

    // Every field zero, false or empty, every list empty; but mail port 25 and closing after all
    // landings on.
    static void ClearConfig(TConfiguration& configuration);
    static void AssignConfig(const TConfiguration& source, TConfiguration& target) { target = source; }
    static void AssignServerConfig(const TDedicatedServerConfig& source, TDedicatedServerConfig& target)
    {
        target = source;
    }
    static void AssignHostIniFile(const THostIniFile& host, TDedicatedServerConfig& target);
    // With reOrder, the servers after the index move up and the list shrinks; without it, the record
    // at the index is cleared and the list keeps its length.
    static void DeleteOneServer(std::vector<TDedicatedServerConfig>& servers, int serverIndex, bool reOrder);
    static void DeleteOneServerlist(std::vector<TAlternateServerListRecord>& serverlists, int serverlistIndex,
                                    bool reOrder);
    static void ClearServerArray(std::vector<TDedicatedServerConfig>& servers) { servers.clear(); }
    static void ClearAlternativeServerlist(TAlternateServerlistConfig& serverlists);
    static QString GetAlternativeServerlistType(int typeNumber);

    // The built-in automatic texts, 31 of them.
    static TStringArray DefaultAutomaticTexts(const TServiceAddresses& addresses);

private:
    void CreateDefaultValues();

    QString fConfigFile;
    TConfiguration fDefaultConfig;
    TDedicatedServerConfig fDefaultServerConfig;
    QString fError;
};
