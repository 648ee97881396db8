/*
 * Carries single settings between typed values and their text in an INI document held in memory. A
 * Load asks loadPresence for the stored text, which also sets UseIt, then decodes it or takes the
 * default. A Save first asks savePresence, which drops the key of an item not in use, and writes
 * only when that returns true.
 */
#include "ConfigItem.h"

#include "core/IniDocument.h"
#include "core/Scrambler.h"
#include "core/TextFunctions.h"

std::optional<QString> TConfigItem::loadPresence(const TIniDocument& ini)
{
    auto stored = ini.value(fSection, fIdent);
    UseIt = stored.has_value();
    return stored;
}

bool TConfigItem::savePresence(TIniDocument& ini, bool ignoreUseIt) const
{
    // ignoreUseIt writes the key but leaves UseIt as it is; the next Load then finds the key and
    // sets UseIt.
    if (ignoreUseIt || UseIt) {
        return true;
    }
    // A key left behind would make the item count as in use again at the next Load.
    ini.deleteKey(fSection, fIdent);
    return false;
}

TConfigStringItem::TConfigStringItem(QString section, QString ident, bool deCrypth, bool oneLine, QString value,
                                     QString defaultValue, bool useIt)
    : TConfigItem(std::move(section), std::move(ident), useIt), Value(std::move(value)),
      DefaultValue(std::move(defaultValue)), fScrambled(deCrypth), fOneLine(oneLine)
{
}

void TConfigStringItem::Load(const TIniDocument& ini)
{
    const auto stored = loadPresence(ini);
    if (!stored) {
        Value = DefaultValue;
        return;
    }
    const QString text = fScrambled ? UnscrambleText(*stored) : *stored;
    Value = fOneLine ? OneLineToLines(text) : text;
}

void TConfigStringItem::Save(TIniDocument& ini, bool ignoreUseIt) const
{
    if (!savePresence(ini, ignoreUseIt)) {
        return;
    }
    // Line breaks are folded before scrambling, because Load unscrambles before it looks for them.
    const QString text = fOneLine ? LinesToOneLine(Value) : Value;
    ini.writeString(Section(), Ident(), fScrambled ? ScrambleText(text) : text);
}

// Value stays empty until Load, and UseIt starts false, so a Save before that removes the key
// unless ignoreUseIt is set.
TConfigSecretItem::TConfigSecretItem(QString section, QString ident, bool scrambled, TSecret defaultValue)
    : TConfigItem(std::move(section), std::move(ident), false), DefaultValue(std::move(defaultValue)),
      fScrambled(scrambled)
{
}

void TConfigSecretItem::Load(const TIniDocument& ini)
{
    const auto stored = loadPresence(ini);
    Value = !stored ? DefaultValue : fScrambled ? UnscrambleText(*stored) : *stored;
}

void TConfigSecretItem::Save(TIniDocument& ini, bool ignoreUseIt) const
{
    if (savePresence(ini, ignoreUseIt)) {
        ini.writeString(Section(), Ident(), fScrambled ? ScrambleText(Value.Reveal()) : Value.Reveal());
    }
}

namespace {

bool fromText(const QString& text, bool defaultValue)
{
    // A number other than 0 is true: 2 and -1 give true, 0 gives false, and a word such as yes
    // gives the default.
    std::int32_t number = 0;
    return TryStrToInt(text, number) ? number != 0 : defaultValue;
}

std::int32_t fromText(const QString& text, std::int32_t defaultValue) { return StrToIntDefault(text, defaultValue); }

double fromText(const QString& text, double) { return TextToReal(text); }

void write(TIniDocument& ini, const QString& section, const QString& key, bool value)
{
    ini.writeBool(section, key, value);
}

void write(TIniDocument& ini, const QString& section, const QString& key, std::int32_t value)
{
    ini.writeInteger(section, key, value);
}

void write(TIniDocument& ini, const QString& section, const QString& key, double value)
{
    ini.writeReal(section, key, value);
}

} // namespace

template <typename T> void TConfigValueItem<T>::Load(const TIniDocument& ini)
{
    const auto stored = loadPresence(ini);
    Value = stored ? fromText(*stored, DefaultValue) : DefaultValue;
}

template <typename T> void TConfigValueItem<T>::Save(TIniDocument& ini, bool ignoreUseIt) const
{
    if (savePresence(ini, ignoreUseIt)) {
        write(ini, Section(), Ident(), Value);
    }
}

// The template bodies are visible only here, so a further T needs a line here and its own fromText
// and write overloads.
template class TConfigValueItem<bool>;
template class TConfigValueItem<std::int32_t>;
template class TConfigValueItem<double>;
