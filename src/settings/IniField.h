#pragma once

#include "core/IniDocument.h"
#include "core/Scrambler.h"
#include "core/Secret.h"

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
    using Member = std::variant<QString Record::*, TSecret Record::*, std::int32_t Record::*,
                                std::uint8_t Record::*, bool Record::*, double Record::*>;

    QString Section;
    QString Key;
    Member Value;
    // Integers only: the file holds the value divided by Scale (integer division).
    std::int32_t Scale = 1;
    // Texts and secrets only: how the text is stored.
    enum class Form { Plain, OneLine, Scrambled } TextForm = Form::Plain;
};

// Where a table's keys are: in the sections and under the keys the table names, or, for the tables
// of list elements, in a section given at the call and with the element's index after each key.
struct TIniPlace
{
    QString Section;   // empty: the section of each field
    QString KeySuffix; // appended to every key

    static TIniPlace Element(int index) { return {QString(), QString::number(index)}; }
    static TIniPlace InSection(const QString& section) { return {section, QString()}; }
};

namespace IniFieldDetail {

inline std::int32_t clampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

template <typename Form>
QString readText(const TIniDocument& ini, const QString& section, const QString& key, Form form,
                 const QString& defaultValue)
{
    switch (form) {
    case Form::OneLine:
        return ini.readMultiLine(section, key, defaultValue);
    case Form::Scrambled: {
        const auto stored = ini.value(section, key);
        return stored ? UnscrambleText(*stored) : defaultValue;
    }
    case Form::Plain:
        break;
    }
    return ini.readString(section, key, defaultValue);
}

template <typename Form>
void writeText(TIniDocument& ini, const QString& section, const QString& key, Form form, const QString& value)
{
    switch (form) {
    case Form::OneLine:
        ini.writeMultiLine(section, key, value);
        return;
    case Form::Scrambled:
        ini.writeString(section, key, ScrambleText(value));
        return;
    case Form::Plain:
        break;
    }
    ini.writeString(section, key, value);
}

template <typename Record>
void readField(const TIniDocument& ini, const TIniField<Record>& field, const TIniPlace& place, Record& record)
{
    const QString& section = place.Section.isEmpty() ? field.Section : place.Section;
    const QString key = field.Key + place.KeySuffix;
    std::visit(
        [&](auto member) {
            auto& value = record.*member;
            using Value = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, QString>) {
                value = readText(ini, section, key, field.TextForm, value);
            } else if constexpr (std::is_same_v<Value, TSecret>) {
                value = readText(ini, section, key, field.TextForm, value.Reveal());
            } else if constexpr (std::is_same_v<Value, bool>) {
                value = ini.readBool(section, key, value);
            } else if constexpr (std::is_same_v<Value, double>) {
                value = ini.readReal(section, key, value);
            } else if constexpr (std::is_same_v<Value, std::uint8_t>) {
                // A number the byte cannot hold is as unreadable as one that is no number.
                const std::int32_t number = ini.readInteger(section, key, value);
                value = number >= 0 && number <= 255 ? static_cast<std::uint8_t>(number) : value;
            } else {
                const std::int64_t stored = ini.readInteger(section, key, value / field.Scale);
                value = clampToInt32(stored * field.Scale);
            }
        },
        field.Value);
}

template <typename Record>
void writeField(TIniDocument& ini, const TIniField<Record>& field, const TIniPlace& place, const Record& record)
{
    const QString& section = place.Section.isEmpty() ? field.Section : place.Section;
    const QString key = field.Key + place.KeySuffix;
    std::visit(
        [&](auto member) {
            const auto& value = record.*member;
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, QString>) {
                writeText(ini, section, key, field.TextForm, value);
            } else if constexpr (std::is_same_v<Value, TSecret>) {
                writeText(ini, section, key, field.TextForm, value.Reveal());
            } else if constexpr (std::is_same_v<Value, bool>) {
                ini.writeBool(section, key, value);
            } else if constexpr (std::is_same_v<Value, double>) {
                ini.writeReal(section, key, value);
            } else if constexpr (std::is_same_v<Value, std::uint8_t>) {
                ini.writeInteger(section, key, value);
            } else {
                ini.writeInteger(section, key, value / field.Scale);
            }
        },
        field.Value);
}

} // namespace IniFieldDetail

// Reads every field of the table. A missing key, or an integer or Boolean that does not parse, leaves
// the record's value as it is: fill the record with the defaults first. Reals that do not parse read
// as 0, by the file rules.
template <typename Record>
void ReadIniFields(const TIniDocument& ini, std::span<const TIniField<Record>> fields, Record& record,
                   const TIniPlace& place = {})
{
    for (const TIniField<Record>& field : fields) {
        IniFieldDetail::readField(ini, field, place, record);
    }
}

// Writes every field of the table in table order; a key the file holds keeps its place.
template <typename Record>
void WriteIniFields(TIniDocument& ini, std::span<const TIniField<Record>> fields, const Record& record,
                    const TIniPlace& place = {})
{
    for (const TIniField<Record>& field : fields) {
        IniFieldDetail::writeField(ini, field, place, record);
    }
}

// Writes the fields whose value differs from `stored`, the record as read from the same document,
// so that a value that did not change keeps the text the file spells it with; with writeMissing,
// also every field whose key the file lacks.
template <typename Record>
void WriteChangedIniFields(TIniDocument& ini, std::span<const TIniField<Record>> fields, const Record& record,
                           const Record& stored, bool writeMissing, const TIniPlace& place = {})
{
    for (const TIniField<Record>& field : fields) {
        const bool changed =
            std::visit([&](auto member) { return !(record.*member == stored.*member); }, field.Value);
        const QString& section = place.Section.isEmpty() ? field.Section : place.Section;
        if (changed || (writeMissing && !ini.hasKey(section, field.Key + place.KeySuffix))) {
            IniFieldDetail::writeField(ini, field, place, record);
        }
    }
}

// Sets every field of the table to zero: empty texts, 0, false.
template <typename Record> void ZeroIniFields(std::span<const TIniField<Record>> fields, Record& record)
{
    for (const TIniField<Record>& field : fields) {
        std::visit(
            [&](auto member) {
                auto& value = record.*member;
                value = std::remove_reference_t<decltype(value)>{};
            },
            field.Value);
    }
}
