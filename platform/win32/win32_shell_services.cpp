#include "platform/win32/win32_shell_services.h"

#include <commdlg.h>

#include <string_view>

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

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A path that names the same file from every current directory and drive: X:\... or a UNC path
// \\server\.... The first bytes are ASCII, so no trail byte is mistaken here.
bool IsFullWindowsPath(std::string_view path) {
    const bool drive = path.size() >= 3 &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && IsSeparator(path[2]);
    const bool unc = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    return drive || unc;
}

}  // namespace

std::optional<std::string> CWin32ShellServices::AbsolutePath(const std::string& path) {
    if (path.empty() || IsFullWindowsPath(path)) {
        return path;
    }
    const int size = static_cast<int>(path.size());
    const int wideSize =
        ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (wideSize <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), wideSize);
    // The first call gives the size needed with the terminator; the second the length without.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return std::nullopt;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return std::nullopt;
    }
    full.resize(length);
    // The current directory may hold a character the ANSI code page lacks: such a path would
    // come back with '?' in it and name another file, so it is refused instead.
    BOOL usedDefault = FALSE;
    const int fullSize = static_cast<int>(full.size());
    const int bytes = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, full.data(), fullSize,
                                            nullptr, 0, nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) {
        return std::nullopt;
    }
    std::string result(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, full.data(), fullSize, result.data(), bytes,
                          nullptr, &usedDefault);
    if (usedDefault) {
        return std::nullopt;
    }
    return result;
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
