#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace quorvan {
namespace {

// One system call moves at most this much, well below SSIZE_MAX on every platform.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// The error number of the last failed operation on this thread, as errno is kept: 0 for none,
// kNotRegularFile for a refused FIFO or device, which has no error number of its own.
constexpr int kNotRegularFile = -1;
thread_local int t_lastError = 0;

// Records the reason of a failure and gives back false, the failure's result.
bool Failed(int error) {
    t_lastError = error;
    return false;
}

class CPosixFile final : public File {
  public:
    explicit CPosixFile(int fd, bool syncOnClose = false) : m_fd(fd), m_syncOnClose(syncOnClose) {}
    // A file found empty as it was opened, its position at its start: its end is known without
    // asking the system, until it is read, written or moved in.
    static std::unique_ptr<CPosixFile> OpenedEmpty(int fd) {
        auto file = std::make_unique<CPosixFile>(fd);
        file->m_emptyAtStart = true;
        return file;
    }
    ~CPosixFile() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    CPosixFile(const CPosixFile&) = delete;
    CPosixFile& operator=(const CPosixFile&) = delete;

    using File::Write;

    bool Size(std::uint64_t& size) override {
        struct stat info {};
        if (m_fd < 0) {
            return Failed(EBADF);
        }
        if (::fstat(m_fd, &info) != 0 || info.st_size < 0) {
            return Failed(errno);
        }
        size = static_cast<std::uint64_t>(info.st_size);
        return true;
    }

    bool Position(std::uint64_t& position) override { return SeekTo(SEEK_CUR, position); }

    bool SeekToEnd(std::uint64_t& position) override {
        // Tens of thousands of files are opened in a run, most of them new: a system call each
        // saved is worth it.
        if (m_emptyAtStart && m_fd >= 0) {
            position = 0;
            return true;
        }
        return SeekTo(SEEK_END, position);
    }

    bool Seek(std::uint64_t position) override {
        if (m_fd < 0) {
            return Failed(EBADF);
        }
        if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
            return Failed(EINVAL);
        }
        m_emptyAtStart = false;
        return ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) >= 0 || Failed(errno);
    }

    bool Read(void* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        if (m_fd < 0) {
            return Failed(EBADF);
        }
        m_emptyAtStart = false;
        auto* out = static_cast<unsigned char*>(buffer);
        std::size_t total = 0;
        // read() may return fewer bytes than asked before the end; only 0 means the end.
        while (total < size) {
            const std::size_t chunk = std::min(size - total, kMaxTransfer);
            const ssize_t n = ::read(m_fd, out + total, chunk);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return Failed(errno);
            }
            if (n == 0) {
                break;
            }
            total += static_cast<std::size_t>(n);
        }
        got = total;
        return true;
    }

    bool Write(const void* data, std::size_t size) override {
        if (m_fd < 0) {
            return Failed(EBADF);
        }
        m_emptyAtStart = false;
        const auto* in = static_cast<const unsigned char*>(data);
        std::size_t total = 0;
        while (total < size) {
            const std::size_t chunk = std::min(size - total, kMaxTransfer);
            const ssize_t n = ::write(m_fd, in + total, chunk);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return Failed(errno);
            }
            // A regular file never accepts zero bytes of a non-empty write without an error;
            // treat it as one rather than loop for ever.
            if (n == 0) {
                return Failed(EIO);
            }
            total += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool Close() override {
        if (m_fd < 0) {
            return true;
        }
        const int fd = m_fd;
        m_fd = -1;
        const bool synced = !m_syncOnClose || ::fsync(fd) == 0 || Failed(errno);
        // The descriptor is released even when close() fails (EINTR included), so it is never
        // retried: a retry could close a descriptor another thread has just been given.
        return (::close(fd) == 0 || Failed(errno)) && synced;
    }

    bool Identity(FileIdentity& identity) override {
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
            return false;
        }
        identity = {static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)};
        return true;
    }

  private:
    bool SeekTo(int whence, std::uint64_t& position) {
        if (m_fd < 0) {
            return Failed(EBADF);
        }
        const off_t at = ::lseek(m_fd, 0, whence);
        if (at < 0) {
            return Failed(errno);
        }
        position = static_cast<std::uint64_t>(at);
        return true;
    }

    int m_fd = -1;
    bool m_syncOnClose = false;
    bool m_emptyAtStart = false;
};

// The lock of a folder: an flock on an open descriptor of the folder, released with it.
class CPosixFolderLock final : public FolderLock {
  public:
    explicit CPosixFolderLock(int fd) : m_fd(fd) {}
    ~CPosixFolderLock() override { ::close(m_fd); }
    CPosixFolderLock(const CPosixFolderLock&) = delete;
    CPosixFolderLock& operator=(const CPosixFolderLock&) = delete;

  private:
    int m_fd;
};

// Read-only is a property of the file alone, the counterpart of the read-only attribute: no
// write permission bit for anyone (as "chmod a-w" leaves it). It does not depend on who asks,
// so the superuser, whom permissions do not stop, is held back by it as well. A symbolic link
// is never read-only: it is deleted or replaced as a link.
bool IsReadOnly(const struct stat& info) {
    return !S_ISLNK(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsReadOnlyPath(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && IsReadOnly(info);
}

// A name part that differs from call to call and from process to process. It need not be
// secret: the file is created exclusively, and a name taken meanwhile is simply tried again.
std::string UniqueSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                      (static_cast<std::uint64_t>(::getpid()) << 40) ^
                      (counter.fetch_add(1) * 0x9E3779B97F4A7C15u);
    // splitmix64's finaliser spreads every input bit over the whole value.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    x ^= x >> 31;
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 10; ++i) {
        suffix += kDigits[x % 36];
        x /= 36;
    }
    return suffix;
}

// Closes a descriptor that will not be given out and records why.
std::nullptr_t Refuse(int fd, int error) {
    Failed(error);
    ::close(fd);
    return nullptr;
}

// The status of an open descriptor that must be a regular file: 0, or the reason it is refused
// (a folder gives the reason its opening for writing would give).
int RegularFileStatus(int fd, struct stat& info) {
    if (::fstat(fd, &info) != 0) {
        return errno;
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
    }
    return 0;
}

// Clears O_NONBLOCK of a descriptor opened with `openFlags`: the status flags it holds are those
// flags, so they are set again without it, with no question asked first.
bool ClearNonBlocking(int fd, int openFlags) {
    return ::fcntl(fd, F_SETFL, openFlags & ~O_NONBLOCK) == 0;
}

}  // namespace

std::unique_ptr<File> CPosixFileSystem::Open(const std::string& path, OpenMode mode) {
    if (mode == OpenMode::kWriteCreateNew) {
        int fd = -1;
        do {
            // O_EXCL: made here or not at all; a name already taken, by a link too, fails.
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            Failed(errno);
            return nullptr;
        }
        return std::make_unique<CPosixFile>(fd);
    }
    if (mode != OpenMode::kReadExisting) {
        return OpenForWriting(path, mode == OpenMode::kWriteCreateAlways);
    }
    constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    int fd = -1;
    do {
        // O_NONBLOCK keeps the open of a FIFO from waiting for a peer; such a file is refused
        // below anyway, and the flag is cleared before any read.
        fd = ::open(path.c_str(), kReadFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Failed(errno);
        return nullptr;
    }
    struct stat info {};
    if (const int refused = RegularFileStatus(fd, info); refused != 0) {
        return Refuse(fd, refused);
    }
    if (!ClearNonBlocking(fd, kReadFlags)) {
        return Refuse(fd, errno);
    }
#ifdef POSIX_FADV_SEQUENTIAL
    // Only a hint: the file reads the same without it.
    static_cast<void>(::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL));
#endif
    return std::make_unique<CPosixFile>(fd);
}

std::unique_ptr<File> CPosixFileSystem::OpenForWriting(const std::string& path, bool truncate) {
    // A name is written only as a file of its own: a symbolic link under it (dangling or not)
    // and a file that has other names (hard links) are replaced by a new file, never written
    // through. A few attempts: each replacement may race with whoever puts a link back.
    constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = -1;
        do {
            fd = ::open(path.c_str(), kWriteFlags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            struct stat link {};
            if (errno == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
                if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                    Failed(errno);
                    return nullptr;
                }
                continue;
            }
            Failed(errno);
            return nullptr;
        }
        struct stat info {};
        if (const int refused = RegularFileStatus(fd, info); refused != 0) {
            return Refuse(fd, refused);
        }
        // Checked on the open file, before a byte of it changes: the superuser, whom the
        // permissions let open it, is held back as well.
        if (IsReadOnly(info)) {
            return Refuse(fd, EACCES);
        }
        if (info.st_nlink > 1) {
            ::close(fd);
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                Failed(errno);
                return nullptr;
            }
            continue;
        }
        if (!ClearNonBlocking(fd, kWriteFlags)) {
            return Refuse(fd, errno);
        }
        // An empty file is left as it is: truncating one would gain nothing, and the file system
        // may take a truncation to empty as a file being replaced and flush it on close.
        if (truncate && info.st_size != 0) {
            int truncated = -1;
            do {
                truncated = ::ftruncate(fd, 0);
            } while (truncated != 0 && errno == EINTR);
            if (truncated != 0) {
                return Refuse(fd, errno);
            }
        }
        if (info.st_size == 0 || truncate) {
            return CPosixFile::OpenedEmpty(fd);
        }
        return std::make_unique<CPosixFile>(fd);
    }
    Failed(ELOOP);
    return nullptr;
}

bool CPosixFileSystem::ListFolder(const std::string& folderPrefix,
                                  std::vector<FolderEntry>& entries) {
    entries.clear();
    const std::string folder = folderPrefix.empty() ? std::string(".") : folderPrefix;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return Failed(errno);
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            ok = errno == 0 || Failed(errno);
            break;
        }
        FolderEntry found;
        found.name = entry->d_name;
#ifdef _DIRENT_HAVE_D_TYPE
        if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) {
            found.isDirectory = entry->d_type == DT_DIR;
            entries.push_back(std::move(found));
            continue;
        }
#endif
        // Some file systems leave the type unknown. A symbolic link to a folder is a folder to
        // the user, and is listed as one; any other link is a file. An entry gone meanwhile is
        // listed as a file; deleting it fails.
        struct stat info {};
        const std::string path = folderPrefix + found.name;
        found.isDirectory = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries.push_back(std::move(found));
    }
    ::closedir(dir);
    return ok;
}

bool CPosixFileSystem::Delete(const std::string& path) {
    if (IsReadOnlyPath(path)) {
        return Failed(EACCES);
    }
    return ::unlink(path.c_str()) == 0 || Failed(errno);
}

bool CPosixFileSystem::CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return true;
    }
    return Failed(error == EEXIST ? ENOTDIR : error);
}

std::string CPosixFileSystem::LastError() const {
    if (t_lastError == 0) {
        return {};
    }
    if (t_lastError == kNotRegularFile) {
        return "Not a regular file";
    }
    return std::strerror(t_lastError);
}

bool CPosixFileSystem::IdentityOf(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

namespace {

// The folder `path` names with every link and "." or ".." step resolved; empty if it cannot be.
std::string ResolvedFolder(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string folder(resolved);
    ::free(resolved);
    return folder;
}

}  // namespace

bool CPosixFileSystem::IsSystemFolder(const std::string& folderPrefix) {
    const std::string folder = ResolvedFolder(folderPrefix.empty() ? "." : folderPrefix.c_str());
    if (folder.empty()) {
        return false;  // no such folder: there is nothing in it to lose
    }
    if (folder == "/") {
        return true;
    }
    // The home folder as the environment names it and as the password database does.
    const char* homes[2] = {::getenv("HOME"), nullptr};
    if (const passwd* user = ::getpwuid(::getuid())) {
        homes[1] = user->pw_dir;
    }
    for (const char* home : homes) {
        if (home != nullptr && *home != '\0' && ResolvedFolder(home) == folder) {
            return true;
        }
    }
    return false;
}

FolderLockStatus CPosixFileSystem::LockFolder(const std::string& folderPrefix,
                                              std::unique_ptr<FolderLock>& lock) {
    lock.reset();
    const std::string folder = folderPrefix.empty() ? std::string(".") : folderPrefix;
    int fd = -1;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return FolderLockStatus::kNotLocked;
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // EWOULDBLOCK: another open of the folder holds it. Anything else (a file system
        // without locks) leaves the folder unlocked, as it always was.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? FolderLockStatus::kBusy : FolderLockStatus::kNotLocked;
    }
    lock = std::make_unique<CPosixFolderLock>(fd);
    return FolderLockStatus::kLocked;
}

std::unique_ptr<File> CPosixFileSystem::CreateTemporaryBeside(const std::string& path,
                                                              std::string& temporaryPath) {
    temporaryPath.clear();
    const std::size_t slash = path.rfind('/');
    const std::string folderPrefix =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // A few attempts: a name is taken only by a file that appeared between two calls.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folderPrefix + ".quorvan-" + UniqueSuffix() + ".tmp";
        int fd = -1;
        do {
            // O_EXCL: never an existing file, and never through a link of that name.
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            temporaryPath = candidate;
            return std::make_unique<CPosixFile>(fd, /*syncOnClose=*/true);
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

bool CPosixFileSystem::Rename(const std::string& from, const std::string& to) {
    if (IsReadOnlyPath(to)) {
        return Failed(EACCES);
    }
    return ::rename(from.c_str(), to.c_str()) == 0 || Failed(errno);
}

}  // namespace quorvan
