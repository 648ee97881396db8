/*
 * Replaces the %NAME% marks of a text in one pass from left to right, looking up each name and
 * computing its value at first use. Computed values stay for the life of the object, so a second
 * Replace repeats them.
 */
#include "supervision/TextVariables.h"

void TTextVariables::Set(const QString& name, Value value)
{
    fVariables.push_back({name, std::move(value), std::nullopt});
}

const TTextVariables::Variable* TTextVariables::Find(QStringView name) const
{
    for (const Variable& variable : fVariables) {
        // The first match wins, so setting a name twice keeps the earlier value.
        if (name.compare(variable.Name, Qt::CaseInsensitive) == 0) {
            return &variable;
        }
    }
    return nullptr;
}

QString TTextVariables::Replace(const QString& text) const
{
    QString result;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'%', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
        // A last single sign, as in "50% done", is no variable; the rest is copied unchanged after
        // the loop.
        if (close < 0) {
            break;
        }
        const Variable* variable = Find(QStringView(text).mid(open + 1, close - open - 1));
        if (variable == nullptr) {
            // The closing sign may open the next variable: "100% %USER%".
            result += QStringView(text).mid(from, close - from);
            from = close;
            continue;
        }
        if (!variable->Cached) {
            variable->Cached = variable->Compute ? variable->Compute() : QString();
        }
        result += QStringView(text).mid(from, open - from);
        result += *variable->Cached;
        from = close + 1;
    }
    result += QStringView(text).mid(from);
    return result;
}
