#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shell_services.h"

namespace quorvan {

// ShellServices without a GUI, for Linux: the process's current directory and
// program path come from the system; the menu answers "dismissed" and the chooser "cancelled".
class CPosixShellServices : public ShellServices {
  public:
    int ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) override;
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
    // getcwd; nothing if the directory was removed or its path cannot be taken.
    std::optional<std::string> CurrentDirectory() override;
    // A path beginning with '/' as it is; any other joined to CurrentDirectory with one '/',
    // links, "." and ".." left for the system to resolve when the path is used.
    std::optional<std::string> AbsolutePath(const std::string& path) override;
    // The target of /proc/self/exe; nothing where that link does not exist.
    std::optional<std::string> ProgramPath() override;
    // NAME_MAX and PATH_MAX - 1 of the system.
    FileNameLimits NameLimits() const override;
};

}  // namespace quorvan
