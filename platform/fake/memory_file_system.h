#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorvan {

// A FileSystem held in memory, for tests and fuzz targets, with fault injection.
//
// Paths are plain strings with '/' separators; a folder is named by its prefix, which ends in
// '/'. The folder "" (the prefix of a bare file name) always exists; every other folder must be
// made with AddFolder, and a file can be created only in a folder that exists. Paths are taken
// as they are: no "." or ".." steps, no doubled separators are resolved.
//
// A folder lists ".", ".." and then its entries (files and subfolders) in the order they were
// made; a deleted entry leaves the order, and one made again goes to the end. SetListingOrder
// gives a folder a specific order.
//
// Files behave as the platform's own file system does, in one of two flavours. Common to both:
// opening for writing never truncates unless asked, every handle has its own position, a
// handle sees what others write, and a read-only file (AddFile's readOnly) can neither be
// opened for writing, nor deleted, nor replaced by Rename: on Windows the read-only attribute,
// on POSIX a file without any write permission bit as an ordinary user meets it (the superuser,
// who may still open it for writing, is not modelled). The flavours differ where the systems
// do:
// - kPosix: deleting or replacing an open file removes its name, and the open handles keep
//   working on the old file.
// - kWindows: a file open anywhere is neither deleted nor replaced nor renamed (every handle is
//   opened without sharing deletion).
// A new file system takes the flavour of the platform it is built for, so the tests of a build
// prove what its program does.
//
// Every file has an identity of its own; there are no links. LockFolder locks a folder against
// other LockFolder calls until the lock is destroyed, so a test can hold a folder as a
// concurrent run would. CreateTemporaryBeside names its files ".quorvan-N.tmp", N counting up
// from 1 over the names not taken.
//
// File objects share the file system's state: they stay valid while the test inspects or
// changes the file system, and even after it is destroyed. Every operation, of the file system
// and of its files, holds one lock: a run may use it from two threads at once, as it uses the
// platform's.
class CMemoryFileSystem final : public FileSystem {
  public:
    // One open, write, close or delete, as a fault predicate sees it. Indexes count from 1.
    struct OpenAttempt {
        std::string path;
        OpenMode mode = OpenMode::kReadExisting;
        int index = 0;        // among all opens of this file system, failed ones included
        int indexInMode = 0;  // among the opens in this mode
        int indexOfPath = 0;  // among the opens of this path
    };
    struct FileOperation {
        std::string path;      // the path the file was opened with; for a rename, its target
        int index = 0;         // among all operations of this kind (reads, writes, closes, deletes)
        std::size_t size = 0;  // for a read or a write: the bytes asked for
    };
    using OpenFault = std::function<bool(const OpenAttempt&)>;
    using OperationFault = std::function<bool(const FileOperation&)>;

    enum class Flavour { kPosix, kWindows };
#ifdef _WIN32
    static constexpr Flavour kNativeFlavour = Flavour::kWindows;
#else
    static constexpr Flavour kNativeFlavour = Flavour::kPosix;
#endif

    explicit CMemoryFileSystem(Flavour flavour = kNativeFlavour);

    [[nodiscard]] Flavour GetFlavour() const;

    // Makes the folder `prefix` (ending in '/') and every folder above it. Existing folders are
    // kept. A prefix that names an existing file (without the '/') is refused: false.
    bool AddFolder(const std::string& prefix);
    // Makes or replaces the file `path` with `bytes`; its folder must exist (false otherwise, or
    // if `path` ends in '/' or names a folder). Replacing keeps its place in the listing order.
    bool AddFile(const std::string& path, std::string bytes, bool readOnly = false);
    // Sets or clears the read-only flag of an existing file; false if there is no such file.
    bool SetReadOnly(const std::string& path, bool readOnly);
    // Lists the folder `prefix` in this order: the names given first (names not in the folder
    // are passed over), then the folder's other entries in their previous order. Entries made
    // later go to the end. False if the folder does not exist.
    bool SetListingOrder(const std::string& prefix, const std::vector<std::string>& names);

    // The bytes of the file `path`, or nothing if there is no such file.
    [[nodiscard]] std::optional<std::string> FileBytes(const std::string& path) const;
    [[nodiscard]] bool HasFile(const std::string& path) const {
        return FileBytes(path).has_value();
    }
    [[nodiscard]] bool HasFolder(const std::string& prefix) const;
    // The names of the files (not the subfolders) directly in the folder `prefix`, in listing
    // order; empty if the folder does not exist.
    [[nodiscard]] std::vector<std::string> FilesIn(const std::string& prefix) const;
    // The full paths of every file of the file system, sorted.
    [[nodiscard]] std::vector<std::string> AllFiles() const;

    // Fault injection. Each call adds a fault; a faulty open returns null, a faulty write
    // writes nothing (or its first `keepBytes` bytes) and returns false, a faulty close still
    // closes the file (keeping what was written) but returns false, a faulty delete keeps the
    // file and returns false. Counting includes operations that fail for other reasons.
    void FailOpenWhen(OpenFault fault);
    void FailNthOpen(int n);
    void FailNthOpenInMode(OpenMode mode, int n);
    void FailFirstOpenOf(const std::string& path);
    // A faulty read reads nothing and returns false.
    void FailReadWhen(OperationFault fault);
    void FailWriteWhen(OperationFault fault, std::size_t keepBytes = 0);
    void FailNthWrite(int n, std::size_t keepBytes = 0);
    void FailCloseWhen(OperationFault fault);
    void FailNthClose(int n);
    void FailDeleteWhen(OperationFault fault);
    void FailNthDelete(int n);
    // A faulty rename changes nothing and returns false.
    void FailRenameWhen(OperationFault fault);
    void FailNthRename(int n);
    // Makes CreateFolder of `path` fail, as a folder the system refuses to make.
    void FailCreateFolder(const std::string& path);
    // Makes ListFolder of `prefix` fail, as a folder that cannot be searched.
    void FailListFolder(const std::string& prefix);
    // Makes the folder `prefix` one that IsSystemFolder names (the root or a home folder).
    void SetSystemFolder(const std::string& prefix);

    // Counters since construction. Closes are explicit Close calls on an open file; a file
    // destroyed without Close is closed too but not counted here.
    [[nodiscard]] int OpenCount() const;         // open attempts
    [[nodiscard]] int WriteCount() const;        // write attempts
    [[nodiscard]] int CloseCount() const;        // Close calls that closed an open file
    [[nodiscard]] int DeleteCount() const;       // delete attempts
    [[nodiscard]] int RenameCount() const;       // rename attempts
    [[nodiscard]] int OpenFileCount() const;     // files open now (0 once all are closed)
    [[nodiscard]] int MaxOpenFileCount() const;  // the most files open at one time

    [[nodiscard]] std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
    [[nodiscard]] bool ListFolder(const std::string& folderPrefix,
                                  std::vector<FolderEntry>& entries) override;
    [[nodiscard]] bool Delete(const std::string& path) override;
    [[nodiscard]] bool IdentityOf(const std::string& path, FileIdentity& identity) override;
    // Makes one folder in a folder that exists, as AddFolder does for one level; fails with
    // "injected fault" when FailCreateFolder named the path.
    [[nodiscard]] bool CreateFolder(const std::string& path) override;
    // True for a folder that exists and was named by SetSystemFolder.
    [[nodiscard]] bool IsSystemFolder(const std::string& folderPrefix) override;
    // kNotLocked for a folder that does not exist.
    [[nodiscard]] FolderLockStatus LockFolder(const std::string& folderPrefix,
                                              std::unique_ptr<FolderLock>& lock) override;
    // Counted as an open in mode kWriteCreateAlways of the new path, and failed by the open
    // faults like any open. The folder of `path` must exist.
    [[nodiscard]] std::unique_ptr<File> CreateTemporaryBeside(const std::string& path,
                                                              std::string& temporaryPath) override;
    // `from` must be a file and `to` not a folder, in a folder that exists. The file keeps its
    // identity; `to` keeps its place in the listing order if it existed, else goes to the end.
    [[nodiscard]] bool Rename(const std::string& from, const std::string& to) override;
    // The reason of the calling thread's last failure, worded as POSIX words it ("No such file or
    // directory", "Is a directory", "Permission denied" for a read-only file, "Bad file descriptor"
    // for a closed file or the wrong direction); "injected fault" for a fault added above.
    [[nodiscard]] std::string LastError() const override;

    struct State;

  private:
    std::shared_ptr<State> m_state;
};

}  // namespace quorvan
