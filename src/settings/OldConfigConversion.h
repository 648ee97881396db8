#pragma once

#include "settings/Configuration.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TIniDocument;
class TPendrelConfigFile;

// The settings file as written by the first versions of the program (format version 0): other
// sections and key names, 8-bit text, and servers as numbered keys of one section. It is turned once
// into the current settings file; the old file is kept beside it as "Pendrel.ini.old".
//
// The current file takes the old one's place in one step, after the copy of the old one is safely
// written: whenever the program stops, the settings directory holds either the old file or the new
// one, never neither. A file that cannot be converted is left exactly as it is.
class TOldConfigConversion
{
public:
    static inline const QString kOldSuffix = QStringLiteral(".old");
    static constexpr std::int32_t kConvertedVersion = 2;

    struct TResult
    {
        // The new settings file is in place.
        bool Converted = false;
        // Why the old file could not be converted; empty when it was or when there was nothing to do.
        QString Error;
        // What the old file lacked or held in excess; the conversion went on.
        QStringList Warnings;
    };

    // Whether the file's bytes are settings of the old format. A file without a version that holds none
    // of the old format's own keys is a current file written by hand, and is left alone.
    static bool IsOldFormat(const TIniDocument& ini);
    static constexpr qsizetype kLargestSettingsFile = 16 * 1024 * 1024;

    // Why the bytes cannot be a settings file at all; nothing when they can.
    static std::optional<QString> NotASettingsFile(const QByteArray& bytes);
    // The whole file, when it can be read and can be a settings file; otherwise error says why.
    static std::optional<QByteArray> ReadSettingsBytes(const QString& fileName, QString& error);

    // The settings the old file holds, over the built-in defaults of `settings` and the defaults the
    // old format had for missing keys. Every server takes over the values of its own host.ini.
    static TConfiguration ReadOldConfig(const TIniDocument& ini, const TPendrelConfigFile& settings,
                                        QStringList& warnings);

    // Converts the settings file of the directory when it is of the old format; does nothing otherwise.
    static TResult Convert(const QString& settingsDirectory);

    // The text of event 20 the old versions had built in: it names the task database's former host,
    // which the next load brings up to date.
    static QString OldTaskDatabaseText(const TServiceAddresses& addresses);
};
