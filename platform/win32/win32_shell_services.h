#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/shell_services.h"

namespace quorvan {

// The ShellServices of Windows: TrackPopupMenu, GetOpenFileNameW, GetCurrentDirectoryW and
// GetModuleFileNameW, owned by the main dialog. Texts and paths are UTF-8 (wide_text.h).
class CWin32ShellServices final : public ShellServices {
  public:
    explicit CWin32ShellServices(HWND owner) : m_owner(owner) {}

    // A pop-up menu built anew, shown with TPM_RETURNCMD only (left- and top-aligned at
    // `topLeft`); the chosen command, or 0 when it was dismissed.
    int ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) override;
    // GetOpenFileNameW with the one filter entry, an empty 260-unit name (offered as 259), the
    // initial directory, the title and the flags as given. Nothing when cancelled.
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
    // GetCurrentDirectoryW, taken whole however long.
    std::optional<std::string> CurrentDirectory() override;
    // A path with a drive and a root (C:\ or C:/) or a UNC path (\\server\share) as it is; any
    // other completed by GetFullPathNameW from the current directory (a drive-relative C:x or a
    // rooted \x from the current drive). Nothing when the current directory cannot be taken.
    std::optional<std::string> AbsolutePath(const std::string& path) override;
    // GetModuleFileNameW of the program, however long.
    std::optional<std::string> ProgramPath() override;
    // The system's 255 units of a name and 259 of a path, in UTF-8 bytes at 3 a unit.
    FileNameLimits NameLimits() const override;

    void SetOwner(HWND owner) { m_owner = owner; }

  private:
    HWND m_owner;
};

}  // namespace quorvan
