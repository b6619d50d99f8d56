#pragma once

#include <wx/app.h>

#include <string>

namespace quorvan {

// The application: it runs the main dialog once, modally, and ends when the dialog closes.
class CLogApp : public wxApp {
  public:
    // `commandLine` is the parameter string the dialog applies when it opens.
    explicit CLogApp(std::string commandLine) : m_commandLine(std::move(commandLine)) {}

    // Names the application after its program file; refuses to start without the CP932 table.
    bool OnInit() override;
    // Runs the main dialog; the program ends when it closes.
    int OnRun() override;

  private:
    std::string m_commandLine;
};

}  // namespace quorvan
