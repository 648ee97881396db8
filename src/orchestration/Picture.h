#pragma once

// The pictures the commands' views show, by what they mean; the window maps each to an icon.
enum class TPicture
{
    Server,        // an entry of the per-server menus
    NotExecuted,   // a tab whose server program does not run (status 0)
    Executed,      // the program runs without a task (status 1)
    TaskOnline,    // a task is loaded (status 2)
    FlightStarted, // the start procedure or the race runs (status 3 and 4)
    StartFlight,   // the toolbar starts a server
    CloseServer,   // the toolbar closes a running server
    ShowWindow,    // the server window is hidden: the toolbar shows it
    HideWindow,    // the server window is shown: the toolbar hides it
    DontShutdown,  // the computer stays on when all servers have finished
    Shutdown,      // it is powered off then
    Hibernate,     // it hibernates then
};
