#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorvan {

// The FileSystem of Linux, over open/read/write/close, opendir/readdir and unlink.
// Paths are native (UTF-8) byte strings, passed to the system unchanged; a folder prefix ends
// in '/'.
//
// Only regular files are opened: a directory, a FIFO or a device fails to open (a FIFO never
// blocks the open). Nothing is locked, so others may read and write an open file meanwhile.
//
// A folder listing gives every entry readdir returns, "." and ".." included. A symbolic link
// to a folder is listed as a folder (isDirectory true): to the user it is one, and whoever
// passes over folders passes over it. Any other link is listed as a file: deleting it removes
// the link only, never what it points to.
//
// The reason of a failure is kept per thread, as errno is: LastError() gives the system's text
// for the last operation of any CPosixFileSystem or of its files that failed on the calling
// thread ("No such file or directory", in the process's message locale).
//
// Thread-safety: the object holds no state; each File is for one thread at a time.
class CPosixFileSystem final : public FileSystem {
  public:
    // Opens a regular file. kReadExisting: read only, with the sequential-access hint.
    // kWriteOpenAlways: write only, created (mode 0666 less the umask) if missing, not
    // truncated, position 0. kWriteCreateAlways: as kWriteOpenAlways, but truncated to empty.
    // For writing, a symbolic link under the name (dangling or not) and a file with other names
    // (hard links) are unlinked and a new file is created: nothing is written through a link.
    // A read-only file (see Delete) is refused, the superuser asking too, before it is
    // truncated. Returns null if the file cannot be opened or is not a regular file. The caller
    // owns it.
    [[nodiscard]] std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
    // Lists the folder `folderPrefix` (which ends in '/'; an empty prefix is the current
    // folder) into `entries`, in readdir's order. False if the folder cannot be opened or
    // read. `entries` is replaced; after a failure it holds what was read before it.
    [[nodiscard]] bool ListFolder(const std::string& folderPrefix,
                                  std::vector<FolderEntry>& entries) override;
    // Unlinks `path`; never removes a folder. False if the system refused, and for a read-only
    // file: one without any write permission bit (mode a-w), as "ls -l" shows it, whoever
    // asks, the superuser included. This is the read-only attribute of Windows: such a file
    // survives the emptying of an output folder. A symbolic link is unlinked as a link,
    // whatever it points to.
    [[nodiscard]] bool Delete(const std::string& path) override;
    // The device and inode of the file `path` names, following symbolic links (stat).
    [[nodiscard]] bool IdentityOf(const std::string& path, FileIdentity& identity) override;
    // mkdir(2) with mode 0777 less the umask; an existing folder (or a symbolic link to one)
    // counts as created.
    [[nodiscard]] bool CreateFolder(const std::string& path) override;
    // An flock (exclusive, not waiting) on a descriptor of the folder itself, opened with
    // close-on-exec: it conflicts with every other open of the folder that asks for it, in this
    // process too, and ends when the lock is destroyed or the process ends. kNotLocked when the
    // folder cannot be opened (it does not exist) or the file system refuses locks (some
    // network file systems); kBusy on EWOULDBLOCK.
    [[nodiscard]] FolderLockStatus LockFolder(const std::string& folderPrefix,
                                              std::unique_ptr<FolderLock>& lock) override;
    // ".quorvan-XXXXXXXXXX.tmp" in the folder of `path` (the part up to its last '/'), made
    // with O_CREAT | O_EXCL and mode 0666 less the umask, as Open makes files. Its Close()
    // calls fsync first and reports its failure.
    [[nodiscard]] std::unique_ptr<File> CreateTemporaryBeside(const std::string& path,
                                                              std::string& temporaryPath) override;
    // The folder resolved (realpath) is "/" or the user's home folder ($HOME, or the password
    // database's).
    [[nodiscard]] bool IsSystemFolder(const std::string& folderPrefix) override;
    // rename(2), after refusing a read-only file at `to` as Delete does.
    [[nodiscard]] bool Rename(const std::string& from, const std::string& to) override;
    // strerror of the failure's error number; "Not a regular file" for a FIFO or a device that
    // Open refused (a folder gives "Is a directory" in every mode).
    [[nodiscard]] std::string LastError() const override;

  private:
    static std::unique_ptr<File> OpenForWriting(const std::string& path, bool truncate);
};

}  // namespace quorvan
