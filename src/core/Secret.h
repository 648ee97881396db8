#pragma once

#include <QString>
#include <QStringList>

// A password or account name. Its text form in traces and logs is the mask, whatever its length, so
// that no caller can print it by mistake: there is no conversion to text, and the value itself is
// taken with Reveal() only where it is used (written to its file, given to its server).
//
// Every value made is also remembered for the trace, which scrubs free text with it (a server line
// that echoes a password), also when the value was read before the trace was installed.
class TSecret
{
public:
    TSecret() = default;
    // Not explicit: records are filled from texts (read from files, typed in) like any other value.
    TSecret(QString value);

    const QString& Reveal() const { return fValue; }
    bool isEmpty() const { return fValue.isEmpty(); }

    bool operator==(const TSecret&) const = default;

    // The values made so far that are long enough to scrub from free text without mangling it.
    static QStringList Known();

private:
    QString fValue;
};

// The text a secret is shown as in traces and logs: the mask; nothing for an empty one.
QString MaskSecret(const TSecret& secret);
