#pragma once

#include <wx/app.h>

#include <string>

#include "dialog/log_app.h"

namespace quorvan {

// The application: it runs the main dialog once, modally, and ends when the dialog closes.
class CLogApp : public wxApp {
  public:
    // `commandLine` gives the parameter string the dialog applies when it opens, or the reason
    // why it applies none.
    explicit CLogApp(StartupCommandLine commandLine) : m_commandLine(std::move(commandLine)) {}

    // Names the application after its program file; refuses to start without the CP932 table.
    bool OnInit() override;
    // Runs the main dialog; the program ends when it closes.
    int OnRun() override;

  private:
    StartupCommandLine m_commandLine;
};

}  // namespace quorvan
