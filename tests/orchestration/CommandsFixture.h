#pragma once

#include "ControllerFixture.h"
#include "orchestration/ServerCommands.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"

#include <string>
#include <vector>

// The controller on simulated servers A, B, C... whose pilots follow the given scenarios, with the
// operator's commands at hand.
class CommandsFixture : public ControllerFixture
{
protected:
    // One server per scenario (empty: no pilots).
    void StartWithServers(const std::vector<std::string>& scenarios)
    {
        InstallCondor();
        QStringList folders;
        for (std::size_t i = 0; i < scenarios.size(); ++i) {
            const QString name = QString(QChar(static_cast<char16_t>(u'A' + i)));
            folders << InstallServer(name, 56311 + static_cast<int>(i), scenarios[i]);
        }
        WriteSettings(folders);
        // Each server on its own port, as an operator sets them up.
        TPendrelConfigFile settings(ProgramDirectory(), false);
        ASSERT_TRUE(settings.Load());
        for (std::size_t i = 0; i < settings.Configuration.DedicatedServers.size(); ++i) {
            settings.Configuration.DedicatedServers[i].Port = 56311 + static_cast<int>(i);
        }
        ASSERT_TRUE(settings.Save());
        ASSERT_TRUE(StartController());
    }

    TServerCommands& Commands() { return fController->Commands(); }

    // Runs the clock until the commands have ended; whether they did within the time.
    bool RunUntilDone(std::uint32_t milliseconds = 60000)
    {
        for (std::uint32_t spent = 0; spent < milliseconds; spent += 500) {
            RunFor(500);
            if (!Commands().Running()) {
                return true;
            }
        }
        return false;
    }

    std::vector<int> Statuses()
    {
        std::vector<int> statuses;
        for (std::size_t i = 0; i < fController->FrameList().size(); ++i) {
            statuses.push_back(Unit(static_cast<int>(i)).GetStatus());
        }
        return statuses;
    }

    QString Memo(int frameIndex) { return Unit(frameIndex).StatusMemo().join(u'\n'); }
    // Every unit's status memo, for the message of a failed expectation.
    std::string Memos()
    {
        QString all;
        for (std::size_t i = 0; i < fController->FrameList().size(); ++i) {
            all += QStringLiteral("--- unit %1\n").arg(i) + Memo(static_cast<int>(i)) + u'\n';
        }
        return all.toStdString();
    }
};
