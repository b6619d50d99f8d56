#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/desktop_shell.h"
#include "platform/win32/win32_shell_services.h"

namespace quorvan {

// The desktop of the Windows dialog: the shell services of Windows (CWin32ShellServices), the
// shell's folder chooser and "open" verb, owned by the main dialog. Texts and paths are UTF-8.
class CWin32DesktopShell final : public DesktopShell {
  public:
    explicit CWin32DesktopShell(HWND owner) : m_owner(owner), m_system(owner) {}

    int ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) override {
        return m_system.ShowPopupMenu(items, topLeft);
    }
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override {
        return m_system.ChooseOpenFile(request);
    }
    std::optional<std::string> CurrentDirectory() override { return m_system.CurrentDirectory(); }
    std::optional<std::string> AbsolutePath(const std::string& path) override {
        return m_system.AbsolutePath(path);
    }
    std::optional<std::string> ProgramPath() override { return m_system.ProgramPath(); }
    FileNameLimits NameLimits() const override { return m_system.NameLimits(); }

    // The shell's folder chooser (BrowseForFolder): it opens at the process's current directory
    // itself, whatever `initialDirectory` says.
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialDirectory) override;
    // The shell's "open" verb.
    void OpenDocument(const std::string& path) override;
    // "*.*" matches every file on Windows.
    std::string_view AllFilesPattern() const override { return "*.*"; }
    // FolderWithBackslash: a drive root such as "C:\" keeps its one backslash.
    std::string FolderForField(std::string folder) const override;
    // OpenHelpFile(owner) below; `files` is not needed.
    void OpenHelpFile(FileSystem& files) override;

    void SetOwner(HWND owner) {
        m_owner = owner;
        m_system.SetOwner(owner);
    }

  private:
    HWND m_owner;
    CWin32ShellServices m_system;
};

// Opens the help file "Quorvan.txt" of the current directory with the shell's "open" verb,
// owned by `owner`; when the current directory has none, the one beside the program. A missing
// file or viewer is not reported.
void OpenHelpFile(HWND owner);

}  // namespace quorvan
