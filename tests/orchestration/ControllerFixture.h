#pragma once

#include "RecordingPower.h"
#include "ScriptedQuestions.h"
#include "VirtualTime.h"
#include "core/IniFileRegistry.h"
#include "orchestration/MainController.h"
#include "orchestration/MainView.h"
#include "simulator/fake/FakeWindowSystem.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// What the controller showed: its program log and its tabs as captions, page 1 first.
struct TRecordingView final : TMainView
{
    QStringList Log;
    QStringList Tabs;
    std::vector<std::string>* Steps = nullptr;
    int MenuRebuilds = 0;
    int ShutdownLabelChanges = 0;
    QStringList Messages;

    void AppendLogLine(const QString& line) override
    {
        Log << line;
        if (Steps) {
            Steps->push_back("log " + line.section(QStringLiteral(":> "), 1).toStdString());
        }
    }
    TServerUnitView* AddServerTab(int page, const QString& caption) override
    {
        Tabs.insert(page - 1, caption);
        return nullptr;
    }
    void ServerTabReady(int, TframeServer&) override {}
    void RemoveServerTab(int page) override { Tabs.removeAt(page - 1); }
    void SetServerTabCaption(int page, const QString& caption) override { Tabs[page - 1] = caption; }
    void ServerStatusChanged(int, int) override {}
    void BringToFront() override {}
    void ServerMenusChanged() override { ++MenuRebuilds; }
    void ShutdownLabelChanged() override { ++ShutdownLabelChanges; }
    void ShowMessage(const QString& caption, const QString& text) override
    {
        Messages << caption + QStringLiteral(": ") + text;
    }
};

// A controller on the fake desktop with a virtual clock: a program folder, a per-user folder, a simulated
// installation that the registry stand-in names, and server folders set up on demand.
class ControllerFixture : public ::testing::Test
{
protected:
    ControllerFixture();
    ~ControllerFixture() override;

    QString ProgramDirectory() const { return fFolder.filePath(QStringLiteral("program")); }
    QString SettingsFile() const { return fFolder.filePath(QStringLiteral("program/Pendrel.ini")); }
    QString InstallationDirectory() const { return fFolder.filePath(QStringLiteral("Condor")); }
    // A server folder with the simulator and its sample flight plans; its pilots follow the scenario.
    QString InstallServer(const QString& name, int port, const std::string& scenario = {});
    void InstallCondor();
    // A settings file naming these server folders and their flight-plan folders.
    void WriteSettings(const QStringList& serverFolders);
    bool StartController(const QStringList& arguments = {});
    std::unique_ptr<TMainController> MakeController();
    // Moves the virtual clock on, running the controller's timers as the event loop would.
    void RunFor(std::uint32_t milliseconds);
    bool LogHas(const QString& text) const;
    TframeServer& Unit(int frameIndex);

    QTemporaryDir fFolder;
    TVirtualTime fTime;
    platform::FakeWindowSystem fWindows{fTime.Clock};
    TScriptedQuestions fQuestions;
    TIniFileRegistry fRegistry{fFolder.filePath(QStringLiteral("registry.ini"))};
    TRecordingPower fPower;
    TRecordingView fView;
    // What the controller shows on; the recording view unless a test has a window.
    TMainView* fShownOn = &fView;
    std::unique_ptr<TMainController> fController;
    // Off: time passes without the main timer's ticks.
    bool fTicking = true;
};
