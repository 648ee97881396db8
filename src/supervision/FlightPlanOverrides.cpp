/*
 * Copies the items a flight plan's settings file marks as used into the configuration passed in
 * and leaves the other values as the unit has them. The competition's password is written straight
 * after the file's own, so that it wins; for a flight plan without a settings file it is the one
 * thing applied. Both entry points fetch the server entry with at(), so an index outside the list
 * throws instead of writing past its end.
 */
#include "supervision/FlightPlanOverrides.h"

#include "flightplans/FPLExtraConfigFile.h"
#include "settings/Configuration.h"

#include <algorithm>

namespace {

// UseIt alone decides: an item that is used but empty or zero still overwrites the target.
template <typename Item, typename Target> void Take(const Item& item, Target& target)
{
    if (item.UseIt) {
        target = item.Value;
    }
}

void ApplyCompetitionPassword(TDedicatedServerConfig& server, const TCompetitionVariables& competition)
{
    if (competition.overridesPassword()) {
        server.Password = competition.OverridePassword.Value;
    }
}

} // namespace

void TFlightPlanOverrides::ApplyExtraConfig(const TFPLExtraConfigFile& file, TConfiguration& config,
                                            int serverIndex, const TCompetitionVariables& competition)
{
    TDedicatedServerConfig& server = config.DedicatedServers.at(static_cast<std::size_t>(serverIndex));
    Take(file.ServerName, server.ServerName);
    Take(file.Password, server.Password);
    // Has to follow the file's password, which would otherwise replace the competition's.
    ApplyCompetitionPassword(server, competition);
    Take(file.AdminPassword, server.AdminPassword);
    Take(file.MaxPing, server.MaxPing);
    Take(file.MinPlayers, server.MinPlayers);
    Take(file.MaxPlayers, server.MaxPlayers);
    Take(file.AdvertiseOnWeb, server.AdvertiseOnWeb);
    Take(file.AllowSaveFlightplan, server.AllowClientsToSaveFlightPlan);
    // The limit comes as an optional number of minutes; without one the server keeps its own.
    if (const auto minutes = file.JoinTimeLimitMinutes()) {
        server.JoinTimeLimit = *minutes;
    }
    Take(file.CompetitionName, server.CompetitionName);
    Take(file.CompetitionPassword, server.CompetitionPassword);
    Take(file.AutomaticStart, server.AutomaticStart);
    Take(file.ResetStopJoinWithFirstUser, server.ResetStopJoinWithFirstUser);
    Take(file.UseVoteKick, config.UseVoteKick);

    TLogfileConfig& log = config.Logfile;
    Take(file.UseLogfile, log.UseLogfiles);
    Take(file.SaveEventsOnly, log.SaveEventsOnly);
    Take(file.SaveAsCSV, log.SaveAsCSV);
    Take(file.DontSaveEmptyLogs, log.DontSaveEmptyLogfiles);
    Take(file.CheckServerlist, log.UseCheckServerListForServer);
    Take(file.CheckServerlistFor, log.CheckServerListForServer);
    Take(file.LogFileName, log.Filename);
    Take(file.DSResultFileName, log.RaceResultFile);
    // Written out instead of calling Take because the value has to be cast to the byte the
    // configuration stores.
    if (file.LogfileSendOption.UseIt) {
        log.SendOption = static_cast<std::uint8_t>(file.LogfileSendOption.Value);
    }
    Take(file.LogMailRecipient, log.EmailConfig.Recipient);
    Take(file.LogMailAttachment, log.AttachmentUse);
    Take(file.LogMailSubject, log.Subject);
    Take(file.LogFTPServer, log.FTPConfig.Server);
    Take(file.LogFTPDirectory, log.FTPConfig.RemoteDirectory);
    Take(file.LogFTPUsername, log.FTPConfig.Username);
    Take(file.LogFTPPassword, log.FTPConfig.Password);
    Take(file.LogFTPPassive, log.FTPConfig.Passive);

    Take(file.UseOtherServers, UseOtherServers);
    // An item the file does not use gives 0, and in mode 2 an empty server already meets a
    // threshold of 0.
    UseOtherServersWhen = file.RunOtherServerWithUser.UseIt ? file.RunOtherServerWithUser.Value : 0;

    // The shorter list sets the count: 12 events against 10 texts means that the first 10 are
    // looked at, so neither list is read past its end.
    const qsizetype events =
        std::min(static_cast<qsizetype>(file.Events.size()), config.AutomaticText.size());
    for (qsizetype event = 0; event < events; ++event) {
        Take(file.Events[static_cast<std::size_t>(event)], config.AutomaticText[event]);
    }
    Take(file.UsePeriodicalText, config.PeriodicalText.UsePeriodicalText);
    Take(file.PeriodicalTextEvery, config.PeriodicalText.EveryMinute);
    Take(file.PeriodicalTextStopWhenRace, config.PeriodicalText.StopWhenRaceStarts);
    Take(file.PeriodicalText, config.PeriodicalText.PeriodicalText);
}

void TFlightPlanOverrides::ApplyNoExtraConfig(TConfiguration& config, int serverIndex,
                                              const TCompetitionVariables& competition)
{
    ApplyCompetitionPassword(config.DedicatedServers.at(static_cast<std::size_t>(serverIndex)), competition);
}
