#pragma once

#include "core/Secret.h"

#include <QString>

#include <cstdint>
#include <optional>

class TIniDocument;

// One key of a settings document with its value, its default and whether the key is present: a
// present key is "in use" and its value overrides whatever would apply otherwise. Items read and
// write a document in memory; the owner loads and writes the file.
class TConfigItem
{
public:
    TConfigItem(QString section, QString ident, bool useIt)
        : UseIt(useIt), fSection(std::move(section)), fIdent(std::move(ident))
    {
    }

    const QString& Section() const { return fSection; }
    const QString& Ident() const { return fIdent; }

    bool UseIt;

protected:
    // The stored text when the key is present. Sets UseIt either way.
    std::optional<QString> loadPresence(const TIniDocument& ini);
    // True when the key is to be written; otherwise it has been removed.
    bool savePresence(TIniDocument& ini, bool ignoreUseIt) const;

private:
    QString fSection;
    QString fIdent;
};

class TConfigStringItem : public TConfigItem
{
public:
    // deCrypth: stored scrambled; oneLine: line breaks stored as "<br>".
    TConfigStringItem(QString section, QString ident, bool deCrypth, bool oneLine, QString value,
                      QString defaultValue, bool useIt);

    void Load(const TIniDocument& ini);
    void Save(TIniDocument& ini, bool ignoreUseIt) const;

    QString Value;
    QString DefaultValue;

private:
    bool fScrambled;
    bool fOneLine;
};

// A password or account name, stored scrambled or as it is.
class TConfigSecretItem : public TConfigItem
{
public:
    TConfigSecretItem(QString section, QString ident, bool scrambled, TSecret defaultValue);

    void Load(const TIniDocument& ini);
    void Save(TIniDocument& ini, bool ignoreUseIt) const;

    TSecret Value;
    TSecret DefaultValue;

private:
    bool fScrambled;
};

// Booleans, integers and reals by the file rules: an unreadable Boolean or integer gives the
// default, an unreadable real 0.
template <typename T> class TConfigValueItem : public TConfigItem
{
public:
    TConfigValueItem(QString section, QString ident, T value, T defaultValue, bool useIt)
        : TConfigItem(std::move(section), std::move(ident), useIt), Value(value), DefaultValue(defaultValue)
    {
    }

    void Load(const TIniDocument& ini);
    void Save(TIniDocument& ini, bool ignoreUseIt) const;

    T Value;
    T DefaultValue;
};

using TConfigBoolItem = TConfigValueItem<bool>;
using TConfigIntItem = TConfigValueItem<std::int32_t>;
using TConfigDoubleItem = TConfigValueItem<double>;

extern template class TConfigValueItem<bool>;
extern template class TConfigValueItem<std::int32_t>;
extern template class TConfigValueItem<double>;
