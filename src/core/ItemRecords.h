#pragma once

#include "core/Secret.h"

#include <QString>

#include <cstdint>

// A value paired with the flag that says whether the value is to be applied.

struct TBoolItem
{
    bool Value = false;
    bool UseIt = false;
    bool operator==(const TBoolItem&) const = default;
};

struct TIntegerItem
{
    std::int32_t Value = 0;
    bool UseIt = false;
    bool operator==(const TIntegerItem&) const = default;
};

struct TStringItem
{
    QString Value;
    bool UseIt = false;
    bool operator==(const TStringItem&) const = default;
};

struct TSecretItem
{
    TSecret Value;
    bool UseIt = false;
    bool operator==(const TSecretItem&) const = default;
};
