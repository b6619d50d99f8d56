#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

// The longest path the platform takes, in bytes, its terminating NUL included. Windows takes
// 259 UTF-16 units; held in UTF-8 (the Windows build's native encoding) each is at most 3 bytes,
// so every path the system takes fits, and the system itself refuses a longer one.
#ifdef _WIN32
inline constexpr std::size_t kPathCapacity = 3 * 259 + 1;
#else
inline constexpr std::size_t kPathCapacity = 4096;
#endif

// One file however it is reached: by any of its names (hard links) or through a symbolic link.
// POSIX: the device and the inode; Windows: the volume serial number and the file index.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// One open file. Closing happens in the destructor at the latest; Close() reports whether the
// data written so far reached the file system. Paths and names are in the native encoding
// (UTF-8 on Linux and in the Windows build), opaque bytes to the engine.
class File {
  public:
    virtual ~File() = default;

    // Size of the file in bytes. False if it cannot be taken.
    [[nodiscard]] virtual bool Size(std::uint64_t& size) = 0;
    // Current position, counted from the file's start. False if it cannot be taken.
    [[nodiscard]] virtual bool Position(std::uint64_t& position) = 0;
    // Moves the position to the end of the file and gives back the new position.
    [[nodiscard]] virtual bool SeekToEnd(std::uint64_t& position) = 0;
    // Moves the position to `position` bytes from the file's start. False if it cannot be moved
    // (the default, for files that cannot seek).
    [[nodiscard]] virtual bool Seek(std::uint64_t position) {
        static_cast<void>(position);
        return false;
    }
    // Reads up to `size` bytes at the position. `got` is the number of bytes read; a failed read
    // returns false with `got` 0. Fewer bytes than asked for means the end of the file was met.
    [[nodiscard]] virtual bool Read(void* buffer, std::size_t size, std::size_t& got) = 0;
    // Writes all `size` bytes at the position; false unless every byte was written.
    [[nodiscard]] virtual bool Write(const void* data, std::size_t size) = 0;
    // Closes the file; false if the system reported a failure (data may not have reached the
    // disk). Calling it twice is harmless; the second call returns true.
    [[nodiscard]] virtual bool Close() = 0;
    // The identity of the open file, also after its name has been deleted or changed. False if
    // it cannot be taken (the default, for files that no file system gave out).
    [[nodiscard]] virtual bool Identity(FileIdentity& identity) {
        static_cast<void>(identity);
        return false;
    }

    [[nodiscard]] bool Write(std::string_view text) { return Write(text.data(), text.size()); }
};

// Opening for writing never writes through a link: a symbolic link under the name, or a file
// that has other names too (hard links), is replaced by a new file of its own. A read-only file
// (see Delete) is never opened for writing, whatever rights the caller has.
enum class OpenMode {
    // Read an existing file, others may read and write it meanwhile; sequential access.
    kReadExisting,
    // Write; open the file if it exists, else create it (the position starts at 0).
    kWriteOpenAlways,
    // Write; always a new empty file, replacing an existing one.
    kWriteCreateAlways,
    // Write; a new file made by this open, or none: when anything is already there under the
    // name (a file, a folder, a link, dangling or not), the open fails and nothing is touched.
    kWriteCreateNew,
};

struct FolderEntry {
    std::string name;  // the entry's name within the folder, without any path
    bool isDirectory = false;
};

// A folder locked by FileSystem::LockFolder, for as long as the object lives. The lock is held
// on an open handle of the process, so the system releases it when the process ends, however
// it ends: no lock outlives a crash, and nothing is left on disk.
class FolderLock {
  public:
    virtual ~FolderLock() = default;
};

enum class FolderLockStatus {
    kLocked,     // the folder is locked for the caller
    kBusy,       // another lock holds it: another process, or another lock of this one
    kNotLocked,  // nothing to lock (no such folder), or the system cannot lock it; nothing held
};

// The files the engine reads and writes. Every operation reports failure by its result; none
// throws. Implementations: posix/ for Linux, win32/ for Windows, fake/ for tests.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Opens `path` in `mode`. Returns null if it cannot be opened. The caller owns the file.
    [[nodiscard]] virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
    // Lists the entries of the folder whose prefix (the folder path ending in the separator) is
    // given, in the order the file system returns them. Directories carry isDirectory; "." and
    // ".." may be among them. False if the folder cannot be searched (it does not exist, say).
    [[nodiscard]] virtual bool ListFolder(const std::string& folderPrefix,
                                          std::vector<FolderEntry>& entries) = 0;
    // Deletes the file at `path`. False if it was not deleted.
    // A read-only file is not deleted: on Windows the read-only attribute, on POSIX a file
    // without any write permission bit.
    [[nodiscard]] virtual bool Delete(const std::string& path) = 0;

    // The identity of the file that `path` names, following symbolic links. False if there is
    // no such file or its identity cannot be taken.
    [[nodiscard]] virtual bool IdentityOf(const std::string& path, FileIdentity& identity) = 0;
    // Whether `path` names the open `file`, under any of its names. False when it names another
    // file or none, and when either identity cannot be taken.
    [[nodiscard]] bool IsSameFile(const std::string& path, File& file) {
        FileIdentity open;
        FileIdentity named;
        return file.Identity(open) && IdentityOf(path, named) && open == named;
    }

    // Whether the folder whose prefix is given is one a run must never empty: the root of the
    // file system or of a drive, or the user's home folder, however the path reaches it (links
    // and "." or ".." steps resolved). False for a folder that does not exist.
    [[nodiscard]] virtual bool IsSystemFolder(const std::string& folderPrefix) = 0;

    // Creates the folder `path` (no trailing separator), not the folders above it. True if it
    // was created or a folder of that name is already there; false if a file of that name is in
    // the way, the folder above is missing, or the system refused.
    [[nodiscard]] virtual bool CreateFolder(const std::string& path) = 0;

    // Locks the folder whose prefix is given against every other LockFolder of it, in any
    // process, until `lock` is destroyed. kLocked sets `lock`; otherwise `lock` is left null.
    // The lock only keeps out others who ask for it: it stops no other reading or writing.
    [[nodiscard]] virtual FolderLockStatus LockFolder(const std::string& folderPrefix,
                                                      std::unique_ptr<FolderLock>& lock) = 0;

    // Creates a new empty file with a name of its own beside `path` (in the folder that holds
    // the file `path` names), opened for writing; never an existing file or a link. Its path is
    // stored in `temporaryPath`. Close() of this file also forces its data to the disk, so that
    // a Rename after it never shows an empty or partial file after a power failure. Returns null
    // if no such file could be created. The caller owns the file, and deletes it if it does
    // not rename it.
    [[nodiscard]] virtual std::unique_ptr<File> CreateTemporaryBeside(
        const std::string& path, std::string& temporaryPath) = 0;
    // Gives the file `from` the name `to` in one step, replacing a file of that name: whoever
    // opens `to` meanwhile finds the old file or the new one whole. A symbolic link named `to`
    // is replaced itself, never followed. False, changing nothing, if it fails; a read-only
    // file at `to` (see Delete) or a folder is not replaced.
    [[nodiscard]] virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // The system's reason for the last operation of this file system, or of a file it opened,
    // that failed on the calling thread ("Permission denied", say), in the native encoding;
    // empty when none failed or the system gave no reason. A run calls the file system from two
    // threads at once: each reads the reason of its own last failure, never the other's.
    // Operations that succeed leave it as it was, so it is read right after the failure it
    // explains. It is only shown to the user, never decided on.
    [[nodiscard]] virtual std::string LastError() const { return {}; }
};

}  // namespace quorvan
