/*
 * Turns what an operator typed into a number or text field into a usable value plus, when it had
 * to be corrected, a message. NumberRange gives a field's limits and fallback; the field version
 * of CheckNumber looks these up and hands them to the range version, which does the parsing and
 * clamping. An empty server port is the exception and goes through CheckRequiredText. Nothing here
 * keeps state, so the caller has to put the returned Text back into the field.
 */
#include "SettingsValidation.h"

#include "settings/Configuration.h"

using namespace Qt::Literals::StringLiterals;

// Fallbacks such as the ping limit are read from default-constructed settings, so a change of a
// built-in setting changes the correction here as well. A built-in value has to lie within the
// limits beside it, since nothing clamps Default.
TNumberRange NumberRange(TNumberField field)
{
    const TConfiguration config;
    const TDedicatedServerConfig server;
    switch (field) {
    case TNumberField::CloseServerAfterMinutes:
        return {1, 60, 5};
    case TNumberField::ForceClosingBeforeMinutes:
        return {1, 30, 15};
    case TNumberField::MailPort:
        // The built-in mail port 0 is no port; a mail server listens on 25 unless told otherwise.
        return {1, 99999, 25};
    case TNumberField::PeriodicalTextEveryMinute:
        return {1, 180, config.PeriodicalText.EveryMinute};
    case TNumberField::JoinTimeLimit:
        return {1, 999, server.JoinTimeLimit};
    case TNumberField::MaxPing:
        return {10, 1000, server.MaxPing};
    case TNumberField::MaxPlayers:
        return {1, 32, server.MaxPlayers};
    case TNumberField::MinPlayers:
        return {1, 4, server.MinPlayers};
    case TNumberField::Timeout:
        return {1, 60, config.Timeout};
    case TNumberField::UnresponsiveMinutes:
        return {0, 1440, config.UnresponsiveMinutes};
    case TNumberField::WordWrap:
        return {0, 300, config.WordWrap};
    case TNumberField::ServerPort:
        return {1, 65535, server.Port};
    }
    return {0, 0, 0};
}

TFieldCheck CheckNumber(TNumberField field, const QString& text)
{
    const TNumberRange range = NumberRange(field);
    if (field == TNumberField::ServerPort && text.trimmed().isEmpty()) {
        TFieldCheck check = CheckRequiredText(text, QString::number(range.Default));
        // CheckRequiredText leaves Value at 0 because it knows nothing of numbers, so the port has
        // to be filled in here to match the text.
        check.Value = range.Default;
        return check;
    }
    return CheckNumber(range, text);
}

TFieldCheck CheckNumber(const TNumberRange& range, const QString& text)
{
    const QString between = u"Please use numbers between "_s + QString::number(range.Minimum) + u" and "_s +
                            QString::number(range.Maximum) + u"!"_s;
    bool isNumber = false;
    // Parsing in 64 bits lets a number too large for int still count as too big: 5000000000 for
    // MaxPlayers becomes 32. Text that does not fit 64 bits fails to parse and gets the default
    // instead.
    const qlonglong value = text.trimmed().toLongLong(&isNumber);
    TFieldCheck check;
    if (!isNumber) {
        check.Value = range.Default;
        check.Message = u"You have to enter a valid number in this field! The value will be reseted to default."_s;
    } else if (value < range.Minimum) {
        check.Value = range.Minimum;
        check.Message = u"You entered a number which is too small for this field! "_s + between +
                        u" The value will be reseted to lowest valid number."_s;
    } else if (value > range.Maximum) {
        check.Value = range.Maximum;
        check.Message = u"You entered a number which is too big for this field! "_s + between +
                        u" The value will be reseted to biggest valid number."_s;
    } else {
        check.Value = static_cast<int>(value);
    }
    // The text is rebuilt from the value even without a correction, so " 007 " comes back as "7".
    check.Text = QString::number(check.Value);
    return check;
}

TFieldCheck CheckRequiredText(const QString& text, const QString& defaultText)
{
    if (!text.trimmed().isEmpty()) {
        return {0, text, QString()};
    }
    return {0, defaultText, u"This textfield is empty but needs a value! The default value will be inserted."_s};
}
