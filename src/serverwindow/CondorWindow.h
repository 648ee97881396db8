#pragma once

#include "platform/WindowTypes.h"

#include <QString>

class TCondorTranslation;
class TProcessItem;
class TWindowItem;

// The window of one supervised server program: its main window, output memo, command input box and
// three list boxes, picked out of the process inventory by class, title and position.
class TCondorWindow
{
public:
    // condorPath: the full path of the server's executable.
    TCondorWindow(const QString& condorPath, const TCondorTranslation& condorTranslation);

    // The executable's path in a server directory: the form TCondorWindow and the inventory compare.
    static QString ExecutablePath(const QString& serverDirectory);

    void Clear();
    // Takes the process handed over by a window refresh and finds the controls in it.
    void NewData(const TProcessItem* newProcess);
    // All six handles were found.
    bool Complete() const;
    // The server's message box whose title begins with the given one; 0 when there is none.
    platform::WindowHandle GetDialogBox(const QString& title) const;

    const QString& Path() const { return fPath; }
    const TProcessItem* Process() const { return fProcess; }
    platform::WindowHandle MainHandle() const { return fMainHandle; }
    platform::WindowHandle ServerOutput() const { return fServerOutput; }
    platform::WindowHandle UserInput() const { return fUserInput; }
    platform::WindowHandle FlightBox() const { return fFlightBox; }
    platform::WindowHandle UserBox() const { return fUserBox; }
    platform::WindowHandle ServerBox() const { return fServerBox; }

    // Areas are offsets of a control's top-left corner from the main window's, inclusive at both ends.
    struct Area
    {
        int Left;
        int Top;
        int Right;
        int Bottom;
    };
    static platform::WindowHandle FindControlByClass(const TWindowItem& window, const QString& itemClass);
    static platform::WindowHandle FindControlInArea(const TWindowItem& window, const QString& itemClass,
                                                    const Area& area);

private:
    void FindControls();

    QString fPath;
    const TProcessItem* fProcess = nullptr;
    platform::WindowHandle fMainHandle = 0;
    platform::WindowHandle fServerOutput = 0;
    platform::WindowHandle fUserInput = 0;
    platform::WindowHandle fFlightBox = 0;
    platform::WindowHandle fUserBox = 0;
    platform::WindowHandle fServerBox = 0;
    const TCondorTranslation* fCondorTranslation;
};
