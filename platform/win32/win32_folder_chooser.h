#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace quorvan {

// The folder chooser of the output field: SHBrowseForFolderW owned by `owner`, rooted at the
// desktop, only file-system folders confirmable, opened with the process's current directory
// selected (BrowseFolderCallback). Returns the chosen folder's path as the shell gives it (the
// output field takes it with FolderWithBackslash applied), or nothing when the user cancelled, the
// shell's allocator or the desktop's item list cannot be had, or the chosen folder has no path.
// `title` and the path are UTF-8.
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title);

// The chooser's callback: on BFFM_INITIALIZED selects the current directory (when it can be
// taken). Always 0.
int CALLBACK BrowseFolderCallback(HWND chooser, UINT message, LPARAM argument, LPARAM value);

// A chosen folder as the output field takes it: a path longer than 3 bytes gets '\' appended;
// a drive root such as "C:\" (3 bytes) is left as it is.
std::string FolderWithBackslash(std::string folder);

}  // namespace quorvan
