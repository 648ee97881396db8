#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether the window can open at all. Without a display Qt ends the program in its platform plug-in
// with a message that names neither the cause nor the headless run.
class TDisplayCheck
{
public:
    explicit TDisplayCheck(const QProcessEnvironment& environment);

    bool HasDisplay() const;
    static QString NoDisplayMessage();

private:
    QProcessEnvironment fEnvironment;
};
