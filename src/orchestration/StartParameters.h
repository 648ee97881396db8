#pragma once

#include <QStringList>

class TMainController;

// The command line that starts servers as soon as the program runs (STARTALLSERVERS, STARTSERVER<n>,
// STARTFROMRESTART), read once, at the controller's first tick, when the units exist.
class TStartParameters
{
public:
    explicit TStartParameters(QStringList arguments = {}) : fArguments(std::move(arguments)) {}

    void SetArguments(QStringList arguments) { fArguments = std::move(arguments); }
    bool Checked() const { return fCheckedParameters; }
    void CheckParameters(TMainController& controller);

private:
    static void StartAllServers(TMainController& controller);
    static void StartOneServer(TMainController& controller, const QString& number);

    QStringList fArguments;
    bool fCheckedParameters = false;
};
