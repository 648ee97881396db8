#pragma once

#include "RecordingHandler.h"
#include "SimulatorHarness.h"
#include "core/ListBoxView.h"
#include "platform/VirtualClock.h"
#include "settings/Configuration.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/UserList.h"

#include <gtest/gtest.h>
#include <memory>

// An interpreter reading a server window of the fake desktop. The tests write the output box's text
// directly, so any old and new output can be set up; the window itself stays the server's.
class InterpreterFixture : public ::testing::Test
{
protected:
    InterpreterFixture();

    platform::WindowSystem& Windows() { return fHarness->windows(); }
    void ShowOutput(const QStringList& lines);
    // One supervision cycle's reading: the window is read and its new lines are interpreted.
    TInterpretation Cycle(const QStringList& lines, int status = 2);
    // Reads the old output, then forgets what that reading reported.
    void ReadOld(const QStringList& lines);
    // The state of the newest record of that name, as short words; "none" without a record.
    QString StateOf(const QString& name) const;

    testing_support::TemporaryFolder fFolder;
    std::unique_ptr<testing_support::SimulatorHarness> fHarness = testing_support::createFakeHarness();
    testing_support::ServerWindowHandles fWindow;
    platform::VirtualClock fClock;
    TMemoryListBox fListBox;
    TUserList fUsers{fClock, &fListBox};
    TRecordingHandler fHandler;
    TConfiguration fConfiguration;
    TServerOutputInterpreter fInterpreter{Windows(), fUsers, fHandler, fConfiguration, 0};
};

// The state of a pilot record as short words, e.g. "connected joined flight turned=2".
QString StateText(const TUser& user);
