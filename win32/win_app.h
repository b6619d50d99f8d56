#pragma once

#include <windows.h>

#include <span>
#include <string>

namespace quorvan {

class CDialog;

// The application object: exactly one exists, constructed before WinMain runs. Run calls
// InitInstance once; a dialog program runs its main dialog there and returns false, so no
// message loop of the application's own is started.
class CWinApplication {
  public:
    // A command handler of the application's message map.
    using Handler = void (CWinApplication::*)();
    struct MapEntry {
        int command;
        Handler handler;
    };

    CWinApplication();
    virtual ~CWinApplication();
    CWinApplication(const CWinApplication&) = delete;
    CWinApplication& operator=(const CWinApplication&) = delete;

    // The one application object, or null before it is constructed.
    static CWinApplication* Current();
    // The module whose resources the dialogs are made from (the program itself).
    static HINSTANCE ResourceInstance();

    // Start-up from WinMain: keeps the instance and the command line (without the program's
    // name), runs InitInstance and returns the exit code 0.
    int Run(HINSTANCE instance, const char* commandLine);
    // Runs the handler of `command` from the message map; false if there is none.
    bool OnCommand(int command);

    // The program file's base name without its extension: the caption of message boxes
    // without one of their own.
    std::string ApplicationName() const;

  protected:
    virtual std::span<const MapEntry> GetMessageMap() const { return {}; }
    virtual BOOL InitInstance() = 0;

    // The main window while it runs, or null.
    CDialog* m_mainWindow = nullptr;
    // The command line without the program's name, NUL-terminated, in UTF-8.
    const char* m_commandLine = "";
    HINSTANCE m_instance = nullptr;
};

}  // namespace quorvan
