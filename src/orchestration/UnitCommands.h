#pragma once

#include <QString>

#include <functional>

class TframeServer;
struct TCompetitionVariables;

// What remote work does to the units and the program, in one place: the work list calls nothing else.
class TUnitCommands
{
public:
    static inline const QString kDontShutdown =
        QStringLiteral("The computer won't be closed when all servers are finished!");
    static inline const QString kShutdown =
        QStringLiteral("This computer will be shutdown when all servers are finsihed!");
    static inline const QString kHibernate =
        QStringLiteral("This computer will be hibernate when all servers are finsihed!");

    // The power action's label; nothing while unset.
    std::function<void(const QString& caption)> OnChangeShutdownLabel;

    // Each starts the unit's operation; false when another one still runs there.
    static bool StartFlightPlan(TframeServer& unit, const TCompetitionVariables& variables,
                                const QString& file, bool stopServerAfterFlight);
    static bool CloseServer(TframeServer& unit);
    static void Say(TframeServer& unit, const QString& text);
    static void ChangeServerName(TframeServer& unit, const QString& newName);
    void ChangeShutdownLabel(const QString& caption) const;
};
