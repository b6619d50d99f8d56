#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorvan {

// The FileSystem of Linux and macOS, over open/read/write/close, opendir/readdir and unlink.
// Paths are native (UTF-8) byte strings, passed to the system unchanged; a folder prefix ends
// in '/'.
//
// Only regular files are opened: a directory, a FIFO or a device fails to open (a FIFO never
// blocks the open). Nothing is locked, so others may read and write an open file meanwhile.
//
// A folder listing gives every entry readdir returns, "." and ".." included. A symbolic link
// is listed as a file (isDirectory false) even when it points to a folder: deleting it removes
// the link only, never what it points to, and nothing below the folder is ever reached through
// it.
//
// The reason of a failure is kept per thread, as errno is: LastError() gives the system's text
// for the last operation of any PosixFileSystem or of its files that failed on the calling
// thread ("No such file or directory", in the process's message locale).
//
// Thread-safety: the object holds no state; each File is for one thread at a time.
class PosixFileSystem final : public FileSystem {
  public:
    // Opens a regular file. kReadExisting: read only, with the sequential-access hint.
    // kWriteOpenAlways: write only, created (mode 0666 less the umask) if missing, not
    // truncated, position 0. kWriteCreateAlways: as kWriteOpenAlways, but truncated to empty.
    // Returns null if the file cannot be opened or is not a regular file. The caller owns it.
    [[nodiscard]] std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
    // Lists the folder `folderPrefix` (which ends in '/'; an empty prefix is the current
    // folder) into `entries`, in readdir's order. False if the folder cannot be opened or
    // read. `entries` is replaced; after a failure it holds what was read before it.
    [[nodiscard]] bool ListFolder(const std::string& folderPrefix,
                                  std::vector<FolderEntry>& entries) override;
    // Unlinks `path`; never removes a folder. False if the system refused. As with every
    // unlink, the folder's permissions decide: a file without write permission is deleted
    // too when its folder is writable.
    [[nodiscard]] bool Delete(const std::string& path) override;
    // strerror of the failure's error number; "Not a regular file" for a FIFO or a device that
    // Open refused (a folder gives "Is a directory" in every mode).
    [[nodiscard]] std::string LastError() const override;
};

}  // namespace quorvan
