#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The variables of a chat text (%USER%, %TASKINFO%, ...), matched in any letter case. Each value is
// worked out only when the text holds its variable, and at most once per text. Inserted values are
// never searched for variables again: a pilot named "%TASKINFO%" is greeted by that name.
class TTextVariables
{
public:
    using Value = std::function<QString()>;

    // name without the percent signs, e.g. "USER".
    void Set(const QString& name, Value value);
    QString Replace(const QString& text) const;

private:
    struct Variable
    {
        QString Name;
        Value Compute;
        mutable std::optional<QString> Cached;
    };
    const Variable* Find(QStringView name) const;

    std::vector<Variable> fVariables;
};
