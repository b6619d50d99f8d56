#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

class PosixFile final : public File {
  public:
    explicit PosixFile(int fd) : m_fd(fd) {}
    ~PosixFile() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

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

    bool SeekToEnd(std::uint64_t& position) override { return SeekTo(SEEK_END, position); }

    bool Read(void* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        if (m_fd < 0) {
            return Failed(EBADF);
        }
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
        // The descriptor is released even when close() fails (EINTR included), so it is never
        // retried: a retry could close a descriptor another thread has just been given.
        return ::close(fd) == 0 || Failed(errno);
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
};

bool ClearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, OpenMode mode) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a peer; such a file is refused below
    // anyway, and the flag is cleared before any read or write.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
        case OpenMode::kReadExisting:
            flags |= O_RDONLY;
            break;
        case OpenMode::kWriteOpenAlways:
            flags |= O_WRONLY | O_CREAT;
            break;
        case OpenMode::kWriteCreateAlways:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
    }
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Failed(errno);
        return nullptr;
    }
    const auto refuse = [fd](int error) {
        Failed(error);
        ::close(fd);
        return nullptr;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return refuse(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        // A folder opened for reading gets this far: the reason is the one its opening for
        // writing gives.
        return refuse(S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile);
    }
    if (!ClearNonBlocking(fd)) {
        return refuse(errno);
    }
#ifdef POSIX_FADV_SEQUENTIAL
    if (mode == OpenMode::kReadExisting) {
        // Only a hint (macOS has none): the file reads the same without it.
        static_cast<void>(::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL));
    }
#endif
    return std::make_unique<PosixFile>(fd);
}

bool PosixFileSystem::ListFolder(const std::string& folderPrefix,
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
        if (entry->d_type != DT_UNKNOWN) {
            found.isDirectory = entry->d_type == DT_DIR;
            entries.push_back(std::move(found));
            continue;
        }
#endif
        // Some file systems leave the type unknown. lstat, not stat: a link is never a
        // directory here. An entry gone meanwhile is listed as a file; deleting it fails.
        struct stat info {};
        const std::string path = folderPrefix + found.name;
        found.isDirectory = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries.push_back(std::move(found));
    }
    ::closedir(dir);
    return ok;
}

bool PosixFileSystem::Delete(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || Failed(errno);
}

std::string PosixFileSystem::LastError() const {
    if (t_lastError == 0) {
        return {};
    }
    if (t_lastError == kNotRegularFile) {
        return "Not a regular file";
    }
    return std::strerror(t_lastError);
}

}  // namespace quorvan
