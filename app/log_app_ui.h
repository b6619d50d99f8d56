#pragma once

#include <wx/app.h>

#include <string>
#include <vector>

#include "dialog/log_app.h"

namespace quorvan {

// The application: it runs the main dialog once, modally, and ends when the dialog closes.
class CLogApp : public wxApp {
  public:
    // The program's arguments as the system gave them (the program's name first): the dialog
    // applies them when it opens (ReadStartupCommandLine), or says why it applies none.
    explicit CLogApp(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

    // Names the application after its program file; refuses to start without the CP932 table.
    bool OnInit() override;
    // Runs the main dialog; the program ends when it closes.
    int OnRun() override;

  private:
    std::vector<std::string> m_arguments;
};

}  // namespace quorvan
