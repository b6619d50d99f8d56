#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shell_services.h"

namespace quorvan {

// ShellServices for tests: answers from its fields and records what was asked.
// The absolute path of `path` as the fakes give it: a path beginning with '/', a drive and a
// backslash or two backslashes as it is, for either platform's paths; any other joined to
// `currentDirectory` with a '/'; nothing without a current directory.
std::optional<std::string> FakeAbsolutePath(const std::string& path,
                                            const std::optional<std::string>& currentDirectory);

class CFakeShellServices : public ShellServices {
  public:
    int ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) override;
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
    std::optional<std::string> CurrentDirectory() override { return currentDirectory; }
    // A path beginning with '/', a drive and a backslash or two backslashes as it is, for tests
    // of either platform's paths; any other joined to currentDirectory with a '/'.
    std::optional<std::string> AbsolutePath(const std::string& path) override;
    std::optional<std::string> ProgramPath() override { return programPath; }
    FileNameLimits NameLimits() const override { return limits; }

    int menuAnswer = 0;                     // the command the menu returns (0: dismissed)
    std::optional<std::string> chosenFile;  // the chooser's answer (nothing: cancelled)
    std::optional<std::string> currentDirectory = std::string("/home/user");
    std::optional<std::string> programPath = std::string("/usr/bin/Quorvan");
    FileNameLimits limits{255, 4095};

    std::vector<std::vector<PopupMenuItem>> menusShown;
    std::vector<ScreenPoint> menuPoints;
    std::vector<OpenFileRequest> choosersShown;
};

}  // namespace quorvan
