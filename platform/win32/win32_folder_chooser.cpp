/*
 * Shows the shell's folder dialog and turns the picked item into a UTF-8 path. BrowseForFolder
 * takes a buffer from the shell's allocator, gets the desktop's item list as root and hands both
 * to the dialog, which calls BrowseFolderCallback while it runs. Each early return gives back what
 * was acquired up to then.
 */
#include "platform/win32/win32_folder_chooser.h"

#include <shlobj.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace quorvan {

std::string FolderWithBackslash(std::string folder) {
    if (folder.size() > 3) {
        folder += '\\';
    }
    return folder;
}

int CALLBACK BrowseFolderCallback(HWND chooser, UINT message, LPARAM /*argument*/,
                                  LPARAM /*value*/) {
    if (message == BFFM_INITIALIZED) {
        wchar_t directory[MAX_PATH] = {};
        const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, directory);
        // A result of MAX_PATH or more is the size needed, not a stored path, so the selection is
        // then left alone.
        if (length > 0 && length < MAX_PATH) {
            ::SendMessageW(chooser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(directory));
        }
    }
    return 0;
}

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title) {
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || allocator == nullptr) {
        return std::nullopt;
    }
    auto* buffer = static_cast<wchar_t*>(allocator->Alloc(MAX_PATH * sizeof(wchar_t)));
    if (buffer == nullptr) {
        allocator->Release();
        return std::nullopt;
    }
    buffer[0] = L'\0';
    LPITEMIDLIST desktop = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(owner, CSIDL_DESKTOP, &desktop))) {
        allocator->Free(buffer);
        allocator->Release();
        return std::nullopt;
    }
    const std::wstring wideTitle = WideFromUtf8(title);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = desktop;
    // The same buffer takes the display name here and later the full path of the chosen folder.
    info.pszDisplayName = buffer;
    info.lpszTitle = wideTitle.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseFolderCallback;
    info.lParam = 0;
    std::optional<std::string> chosen;
    LPITEMIDLIST folder = ::SHBrowseForFolderW(&info);
    if (folder != nullptr) {
        if (::SHGetPathFromIDListW(folder, buffer)) {
            buffer[MAX_PATH - 1] = L'\0';
            chosen = Utf8FromWide(buffer);
        }
        // The returned item list is the caller's to free, whether or not it gave a path.
        allocator->Free(folder);
    }
    allocator->Free(desktop);
    allocator->Free(buffer);
    allocator->Release();
    return chosen;
}

}  // namespace quorvan
