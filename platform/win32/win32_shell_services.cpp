#include "platform/win32/win32_shell_services.h"

#include <commdlg.h>

namespace quorvan {

int CWin32ShellServices::ShowPopupMenu(const std::vector<PopupMenuItem>& items,
                                       ScreenPoint topLeft) {
    const HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) {
        return 0;
    }
    for (const PopupMenuItem& item : items) {
        if (item.command == 0) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(item.command), item.text.c_str());
        }
    }
    const BOOL command =
        ::TrackPopupMenu(menu, TPM_RETURNCMD, topLeft.x, topLeft.y, 0, m_owner, nullptr);
    ::DestroyMenu(menu);
    return static_cast<int>(command);
}

std::optional<std::string> CWin32ShellServices::ChooseOpenFile(const OpenFileRequest& request) {
    // The filter is pairs of NUL-terminated strings, ended by one more NUL.
    std::string filter = request.filterDescription;
    filter += '\0';
    filter += request.filterPattern;
    filter += '\0';
    filter += '\0';
    char name[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH - 1;
    dialog.lpstrInitialDir = request.initialDirectory.c_str();
    dialog.lpstrTitle = request.title.c_str();
    dialog.Flags = request.flags;
    if (!::GetOpenFileNameA(&dialog)) {
        return std::nullopt;
    }
    name[MAX_PATH - 1] = '\0';
    return std::string(name);
}

std::optional<std::string> CWin32ShellServices::CurrentDirectory() {
    std::string directory(MAX_PATH, '\0');
    DWORD length = ::GetCurrentDirectoryA(MAX_PATH, directory.data());
    if (length >= MAX_PATH) {
        // Too long for the buffer: the result is the size needed, terminator included.
        directory.assign(length, '\0');
        length = ::GetCurrentDirectoryA(length, directory.data());
        if (length >= directory.size()) {
            return std::nullopt;
        }
    }
    if (length == 0) {
        return std::nullopt;
    }
    directory.resize(length);
    return directory;
}

std::optional<std::string> CWin32ShellServices::ProgramPath() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A full buffer means the path was cut (and, on older systems, not terminated).
    if (length == 0 || length >= MAX_PATH) {
        return std::nullopt;
    }
    return std::string(path, length);
}

FileNameLimits CWin32ShellServices::NameLimits() const {
    return {MAX_PATH - 1, MAX_PATH - 1};
}

}  // namespace quorvan
