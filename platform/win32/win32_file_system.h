#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorvan {

// The FileSystem of Windows, over CreateFileA, ReadFile/WriteFile, FindFirstFileA/FindNextFileA
// and DeleteFileA. Paths are ANSI code page bytes, passed to the system unchanged; a folder
// prefix ends in '\'.
//
// Every file is opened sharing read and write with others, with the sequential-scan hint:
// kReadExisting as an existing file (OPEN_EXISTING), kWriteOpenAlways opened or created
// (OPEN_ALWAYS), kWriteCreateAlways always as a new empty file (CREATE_ALWAYS). Only disk files
// are opened: a folder fails to open, and a device name ("NUL", "COM1", a pipe) is closed
// again and refused, so the run never writes to a device.
//
// A folder listing searches the prefix followed by "*.*" and gives every entry found, "." and
// ".." included; an entry with the directory attribute (junctions and directory links
// included) is a directory, so nothing below the folder is ever reached through it.
//
// Thread-safety: the object holds no state; each File is for one thread at a time.
class CWin32FileSystem final : public FileSystem {
  public:
    [[nodiscard]] std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
    // False if the folder cannot be searched (it does not exist); an existing folder without
    // any entry gives true and no entries.
    [[nodiscard]] bool ListFolder(const std::string& folderPrefix,
                                  std::vector<FolderEntry>& entries) override;
    // DeleteFileA: a read-only file, or one another program holds open without sharing
    // deletion, is not deleted.
    [[nodiscard]] bool Delete(const std::string& path) override;
};

}  // namespace quorvan
