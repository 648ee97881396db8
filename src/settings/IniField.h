#pragma once

#include "core/IniDocument.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <variant>

// One value of a record bound to its key in an INI file, so that reading and writing a record walk
// the same table and cannot drift apart.
template <typename Record> struct TIniField
{
    using Member = std::variant<QString Record::*, std::int32_t Record::*, std::uint8_t Record::*,
                                bool Record::*, double Record::*>;

    QString Section;
    QString Key;
    Member Value;
    // Integers only: the file holds the value divided by Scale (integer division).
    std::int32_t Scale = 1;
};

namespace IniFieldDetail {

inline std::int32_t clampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

template <typename Record>
void readField(const TIniDocument& ini, const TIniField<Record>& field, const QString& key, Record& record)
{
    std::visit(
        [&](auto member) {
            auto& value = record.*member;
            using Value = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, QString>) {
                value = ini.readString(field.Section, key, value);
            } else if constexpr (std::is_same_v<Value, bool>) {
                value = ini.readBool(field.Section, key, value);
            } else if constexpr (std::is_same_v<Value, double>) {
                value = ini.readReal(field.Section, key, value);
            } else if constexpr (std::is_same_v<Value, std::uint8_t>) {
                // A number the byte cannot hold is as unreadable as one that is no number.
                const std::int32_t number = ini.readInteger(field.Section, key, value);
                value = number >= 0 && number <= 255 ? static_cast<std::uint8_t>(number) : value;
            } else {
                const std::int64_t stored = ini.readInteger(field.Section, key, value / field.Scale);
                value = clampToInt32(stored * field.Scale);
            }
        },
        field.Value);
}

template <typename Record>
void writeField(TIniDocument& ini, const TIniField<Record>& field, const QString& key, const Record& record)
{
    std::visit(
        [&](auto member) {
            const auto& value = record.*member;
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, QString>) {
                ini.writeString(field.Section, key, value);
            } else if constexpr (std::is_same_v<Value, bool>) {
                ini.writeBool(field.Section, key, value);
            } else if constexpr (std::is_same_v<Value, double>) {
                ini.writeReal(field.Section, key, value);
            } else if constexpr (std::is_same_v<Value, std::uint8_t>) {
                ini.writeInteger(field.Section, key, value);
            } else {
                ini.writeInteger(field.Section, key, value / field.Scale);
            }
        },
        field.Value);
}

} // namespace IniFieldDetail

// Reads every field of the table, each key followed by keySuffix (the index of a list element).
// A missing key, or an integer or Boolean that does not parse, leaves the record's value as it is:
// fill the record with the defaults first. Reals that do not parse read as 0, by the file rules.
template <typename Record>
void ReadIniFields(const TIniDocument& ini, std::span<const TIniField<Record>> fields, Record& record,
                   const QString& keySuffix = {})
{
    for (const TIniField<Record>& field : fields) {
        IniFieldDetail::readField(ini, field, keySuffix.isEmpty() ? field.Key : field.Key + keySuffix,
                                  record);
    }
}

// Writes every field of the table in table order; a key the file holds keeps its place.
template <typename Record>
void WriteIniFields(TIniDocument& ini, std::span<const TIniField<Record>> fields, const Record& record,
                    const QString& keySuffix = {})
{
    for (const TIniField<Record>& field : fields) {
        IniFieldDetail::writeField(ini, field, keySuffix.isEmpty() ? field.Key : field.Key + keySuffix,
                                   record);
    }
}
