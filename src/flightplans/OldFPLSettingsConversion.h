#pragma once

#include <QString>
#include <QStringList>

struct THostIniFile;
struct TConfiguration;
struct TDedicatedServerConfig;
class TFPLExtraConfigFile;
class TIniDocument;

// A flight plan's own settings as the first versions of the program kept them: 8-bit text in section
// "PENDREL" of a file beside the flight plan with the extension ".FPLSettings" (earlier still
// ".FBLSettings"). They are turned once into the flight plan's ".pnd" file; the old file stays.
class TOldFPLSettingsConversion
{
public:
    static inline const QString kOldExtension = QStringLiteral(".FPLSettings");
    static inline const QString kOlderExtension = QStringLiteral(".FBLSettings");

    struct TResult
    {
        bool Converted = false;
        // Why the old file could not be converted; empty when it was or when there was none.
        QString Error;
    };

    // The file of that extension beside the flight plan.
    static QString OldFileOf(const QString& flightPlan, const QString& extension);

    // Puts every item the old file holds into the settings, in use; items it lacks stay as they are.
    static void ReadOldSettings(const TIniDocument& ini, TFPLExtraConfigFile& settings);

    // Converts the old file beside the flight plan into its ".pnd" file, when there is an old file
    // and no ".pnd" file yet.
    static TResult Convert(const QString& flightPlan, const THostIniFile& hostDefaults,
                           const TConfiguration& configuration, const TConfiguration& defaultConfiguration,
                           const TDedicatedServerConfig& defaultServerConfig);
};
