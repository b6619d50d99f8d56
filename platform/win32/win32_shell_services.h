#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/shell_services.h"

namespace quorvan {

// The ShellServices of Windows: TrackPopupMenu, GetOpenFileNameA, GetCurrentDirectoryA and
// GetModuleFileNameA, owned by the main dialog. Texts and paths are ANSI code page bytes.
class CWin32ShellServices final : public ShellServices {
  public:
    explicit CWin32ShellServices(HWND owner) : m_owner(owner) {}

    // A pop-up menu built anew, shown with TPM_RETURNCMD only (left- and top-aligned at
    // `topLeft`); the chosen command, or 0 when it was dismissed.
    int ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) override;
    // GetOpenFileNameA with the one filter entry, an empty 260-byte name (offered as 259), the
    // initial directory, the title and the flags as given. Nothing when cancelled.
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
    // GetCurrentDirectoryA; a directory longer than the 260-byte buffer is taken whole.
    std::optional<std::string> CurrentDirectory() override;
    // A path with a drive and a root (C:\ or C:/) or a UNC path (\\server\share) as it is; any
    // other completed by GetFullPathNameW from the current directory (a drive-relative C:x or a
    // rooted \x from the current drive). Nothing when the current directory
    // cannot be taken or the result has a character the ANSI code page lacks.
    std::optional<std::string> AbsolutePath(const std::string& path) override;
    // GetModuleFileNameA of the program; nothing when the path does not fit 260 bytes.
    std::optional<std::string> ProgramPath() override;
    // A name and a path each fit the 260-byte buffers of the ANSI calls with a terminator.
    FileNameLimits NameLimits() const override;

    void SetOwner(HWND owner) { m_owner = owner; }

  private:
    HWND m_owner;
};

}  // namespace quorvan
