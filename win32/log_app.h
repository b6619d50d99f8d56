#pragma once

#include <span>

#include "win32/win_app.h"

namespace quorvan {

// The framework's help command.
inline constexpr int kIdHelpCommand = 0xE146;

// The application: runs the main dialog modally with the command line as its parameter
// string; the program ends when the dialog closes.
class CLogApp final : public CWinApplication {
  protected:
    std::span<const MapEntry> GetMessageMap() const override;
    // Runs the main dialog and returns false: the application starts no message loop.
    BOOL InitInstance() override;

  private:
    // The help command: the same help file as the dialog's help button.
    void OnHelp();
};

}  // namespace quorvan
