#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorvan {

// The FileSystem of Windows, over CreateFileW, ReadFile/WriteFile, FindFirstFileW/FindNextFileW,
// DeleteFileW and MoveFileExW. Paths are UTF-8, the native encoding of the Windows build,
// converted to UTF-16 for each call (wide_text.h), so every name the system can hold is reached
// whatever the ANSI code page; a folder prefix ends in '\'.
//
// Every file is opened sharing read and write with others, with the sequential-scan hint:
// kReadExisting as an existing file (OPEN_EXISTING), kWriteOpenAlways opened or created
// (OPEN_ALWAYS), kWriteCreateAlways always as a new empty file (CREATE_ALWAYS), kWriteCreateNew
// only as a new file (CREATE_NEW). Only disk files are opened: a folder fails to open, and a
// device name ("NUL", "COM1", a pipe) is closed again and refused, so the run never writes to a
// device.
//
// A folder listing searches the prefix followed by "*.*" and gives every entry found, "." and
// ".." included; an entry with the directory attribute (junctions and directory links
// included) is a directory, so nothing below the folder is ever reached through it.
//
// LastError is the system's text (FormatMessageW) for the last failure of the calling thread.
//
// Thread-safety: the object holds no state; each File is for one thread at a time.
class CWin32FileSystem final : public FileSystem {
  public:
    [[nodiscard]] std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
    // False if the folder cannot be searched (it does not exist); an existing folder without
    // any entry gives true and no entries.
    [[nodiscard]] bool ListFolder(const std::string& folderPrefix,
                                  std::vector<FolderEntry>& entries) override;
    // DeleteFileW: a read-only file, or one another program holds open without sharing
    // deletion, is not deleted.
    [[nodiscard]] bool Delete(const std::string& path) override;
    // The volume serial number and file index (GetFileInformationByHandle) of the file `path`
    // names, opened without access so that no sharing mode stands in the way.
    [[nodiscard]] bool IdentityOf(const std::string& path, FileIdentity& identity) override;
    // A named mutex of this session ("Local\quorvan-output-" and a hash of the folder's full
    // path, upper-cased, without its trailing '\'), held by its handle: kBusy when the name
    // exists already. Another name of the same folder (a junction, a short name, a network
    // path) is another lock. kNotLocked when the folder does not exist.
    // CreateDirectoryW; an existing folder counts as created.
    [[nodiscard]] bool CreateFolder(const std::string& path) override;
    // A drive's or a share's root, or the user's profile folder (USERPROFILE), compared as full
    // paths without regard to letter case.
    [[nodiscard]] bool IsSystemFolder(const std::string& folderPrefix) override;
    [[nodiscard]] FolderLockStatus LockFolder(const std::string& folderPrefix,
                                              std::unique_ptr<FolderLock>& lock) override;
    // ".quorvan-XXXXXXXXXX.tmp" in the folder of `path` (up to its last '\', '/' or ':'),
    // made with CREATE_NEW. Its Close() calls FlushFileBuffers first and reports its failure.
    [[nodiscard]] std::unique_ptr<File> CreateTemporaryBeside(const std::string& path,
                                                              std::string& temporaryPath) override;
    // MoveFileExW with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH, after refusing a
    // read-only file at `to`. The system refuses a folder, or a file open without sharing
    // deletion, at `to`.
    [[nodiscard]] bool Rename(const std::string& from, const std::string& to) override;
    [[nodiscard]] std::string LastError() const override;
};

// The system's text for the error code `error` (GetLastError's), in UTF-8 without the line
// break that ends it; "error N" when the system has none, empty for 0.
std::string SystemMessage(unsigned long error);

}  // namespace quorvan
