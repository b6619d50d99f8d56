#include "platform/win32/win32_folder_chooser.h"

#include <shlobj.h>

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
        char directory[MAX_PATH] = {};
        const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, directory);
        if (length > 0 && length < MAX_PATH) {
            ::SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(directory));
        }
    }
    return 0;
}

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title) {
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || allocator == nullptr) {
        return std::nullopt;
    }
    auto* buffer = static_cast<char*>(allocator->Alloc(MAX_PATH));
    if (buffer == nullptr) {
        allocator->Release();
        return std::nullopt;
    }
    buffer[0] = '\0';
    LPITEMIDLIST desktop = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(owner, CSIDL_DESKTOP, &desktop))) {
        allocator->Free(buffer);
        allocator->Release();
        return std::nullopt;
    }
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = desktop;
    info.pszDisplayName = buffer;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseFolderCallback;
    info.lParam = 0;
    std::optional<std::string> chosen;
    LPITEMIDLIST folder = ::SHBrowseForFolderA(&info);
    if (folder != nullptr) {
        if (::SHGetPathFromIDListA(folder, buffer)) {
            buffer[MAX_PATH - 1] = '\0';
            chosen = std::string(buffer);
        }
        allocator->Free(folder);
    }
    allocator->Free(desktop);
    allocator->Free(buffer);
    allocator->Release();
    return chosen;
}

}  // namespace quorvan
