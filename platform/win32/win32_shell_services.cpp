#include "platform/win32/win32_shell_services.h"

#include <commdlg.h>

#include <string_view>

#include "platform/win32/wide_text.h"

namespace quorvan {

int CWin32ShellServices::ShowPopupMenu(const std::vector<PopupMenuItem>& items,
                                       ScreenPoint topLeft) {
    const HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) {
        return 0;
    }
    for (const PopupMenuItem& item : items) {
        if (item.command == 0) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.command),
                          WideFromUtf8(item.text).c_str());
        }
    }
    const BOOL command =
        ::TrackPopupMenu(menu, TPM_RETURNCMD, topLeft.x, topLeft.y, 0, m_owner, nullptr);
    ::DestroyMenu(menu);
    return static_cast<int>(command);
}

std::optional<std::string> CWin32ShellServices::ChooseOpenFile(const OpenFileRequest& request) {
    // The filter is pairs of NUL-terminated strings, ended by one more NUL.
    std::wstring filter = WideFromUtf8(request.filterDescription);
    filter += L'\0';
    filter += WideFromUtf8(request.filterPattern);
    filter += L'\0';
    filter += L'\0';
    const std::wstring initialDirectory = WideFromUtf8(request.initialDirectory);
    const std::wstring title = WideFromUtf8(request.title);
    wchar_t name[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH - 1;
    dialog.lpstrInitialDir = initialDirectory.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = request.flags;
    if (!::GetOpenFileNameW(&dialog)) {
        return std::nullopt;
    }
    name[MAX_PATH - 1] = L'\0';
    return Utf8FromWide(name);
}

std::optional<std::string> CWin32ShellServices::CurrentDirectory() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring directory(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, directory.data());
    if (length == 0 || length >= size) {
        return std::nullopt;
    }
    directory.resize(length);
    return Utf8FromWide(directory);
}

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A path that names the same file from every current directory and drive: X:\... or a UNC path
// \\server\....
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
    const std::wstring wide = WideFromUtf8(path);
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
    return Utf8FromWide(full);
}

std::optional<std::string> CWin32ShellServices::ProgramPath() {
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A full buffer means the path was cut.
    if (length == 0 || length >= path.size()) {
        return std::nullopt;
    }
    path.resize(length);
    return Utf8FromWide(path);
}

FileNameLimits CWin32ShellServices::NameLimits() const {
    // A name of 255 UTF-16 units and a path of kMaxPathUnits, each unit at most 3 UTF-8 bytes;
    // the store checks the path in UTF-16 itself.
    return {3 * 255, 3 * kMaxPathUnits};
}

}  // namespace quorvan
