#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/win32/win32_text_codec.h"

namespace quorvan {
namespace {

// One ReadFile or WriteFile moves at most this much; the DWORD counts cannot hold more.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// The identity of an open handle; false if the system cannot give it.
bool HandleIdentity(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    identity = {info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return true;
}

class CWin32File final : public File {
  public:
    explicit CWin32File(HANDLE handle, bool flushOnClose = false)
        : m_handle(handle), m_flushOnClose(flushOnClose) {}
    ~CWin32File() override {
        if (m_handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_handle);
        }
    }
    CWin32File(const CWin32File&) = delete;
    CWin32File& operator=(const CWin32File&) = delete;

    using File::Write;

    bool Size(std::uint64_t& size) override {
        LARGE_INTEGER value{};
        if (m_handle == INVALID_HANDLE_VALUE || !::GetFileSizeEx(m_handle, &value) ||
            value.QuadPart < 0) {
            return false;
        }
        size = static_cast<std::uint64_t>(value.QuadPart);
        return true;
    }

    bool Position(std::uint64_t& position) override { return SeekTo(FILE_CURRENT, position); }

    bool SeekToEnd(std::uint64_t& position) override { return SeekTo(FILE_END, position); }

    bool Seek(std::uint64_t position) override {
        LARGE_INTEGER distance{};
        if (m_handle == INVALID_HANDLE_VALUE || position > static_cast<std::uint64_t>(INT64_MAX)) {
            return false;
        }
        distance.QuadPart = static_cast<LONGLONG>(position);
        return ::SetFilePointerEx(m_handle, distance, nullptr, FILE_BEGIN) != FALSE;
    }

    bool Read(void* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        if (m_handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        auto* out = static_cast<unsigned char*>(buffer);
        std::size_t total = 0;
        while (total < size) {
            const auto chunk = static_cast<DWORD>(std::min(size - total, kMaxTransfer));
            DWORD n = 0;
            if (!::ReadFile(m_handle, out + total, chunk, &n, nullptr)) {
                return false;
            }
            if (n == 0) {
                break;  // the end of the file
            }
            total += n;
        }
        got = total;
        return true;
    }

    bool Write(const void* data, std::size_t size) override {
        if (m_handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        const auto* in = static_cast<const unsigned char*>(data);
        std::size_t total = 0;
        while (total < size) {
            const auto chunk = static_cast<DWORD>(std::min(size - total, kMaxTransfer));
            DWORD n = 0;
            // A disk file that takes none of a non-empty write without an error is full or
            // broken; treat it as a failure rather than loop for ever.
            if (!::WriteFile(m_handle, in + total, chunk, &n, nullptr) || n == 0) {
                return false;
            }
            total += n;
        }
        return true;
    }

    bool Close() override {
        if (m_handle == INVALID_HANDLE_VALUE) {
            return true;
        }
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        const bool flushed = !m_flushOnClose || ::FlushFileBuffers(handle) != 0;
        return ::CloseHandle(handle) != 0 && flushed;
    }

    bool Identity(FileIdentity& identity) override {
        return m_handle != INVALID_HANDLE_VALUE && HandleIdentity(m_handle, identity);
    }

  private:
    bool SeekTo(DWORD method, std::uint64_t& position) {
        LARGE_INTEGER distance{};
        LARGE_INTEGER at{};
        if (m_handle == INVALID_HANDLE_VALUE ||
            !::SetFilePointerEx(m_handle, distance, &at, method) || at.QuadPart < 0) {
            return false;
        }
        position = static_cast<std::uint64_t>(at.QuadPart);
        return true;
    }

    HANDLE m_handle = INVALID_HANDLE_VALUE;
    bool m_flushOnClose = false;
};

// A folder's lock: a named mutex that exists while its handle is open.
class CWin32FolderLock final : public FolderLock {
  public:
    explicit CWin32FolderLock(HANDLE mutex) : m_mutex(mutex) {}
    ~CWin32FolderLock() override { ::CloseHandle(m_mutex); }
    CWin32FolderLock(const CWin32FolderLock&) = delete;
    CWin32FolderLock& operator=(const CWin32FolderLock&) = delete;

  private:
    HANDLE m_mutex;
};

// The mutex name of a folder: its full path, upper-cased as the file system compares names,
// hashed (FNV-1a over the UTF-16 units) into a name of fixed length. Empty if the path cannot
// be had.
std::string FolderLockName(const std::string& folderPrefix) {
    const std::string folder = folderPrefix.empty() ? std::string(".\\") : folderPrefix;
    const DWORD size = ::GetFullPathNameA(folder.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::string full(size, '\0');
    const DWORD length = ::GetFullPathNameA(folder.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return {};
    }
    full.resize(length);
    const int units =
        ::MultiByteToWideChar(CP_ACP, 0, full.data(), static_cast<int>(full.size()), nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, full.data(), static_cast<int>(full.size()), wide.data(),
                          units);
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    // "C:\web\log\" and "C:\web\log" are one folder.
    while (wide.size() > 3 && wide.back() == L'\\') {
        wide.pop_back();
    }
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (const wchar_t unit : wide) {
        hash = (hash ^ static_cast<std::uint16_t>(unit)) * 0x100000001B3u;
    }
    std::string name = "Local\\quorvan-output-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += "0123456789abcdef"[(hash >> shift) & 0xF];
    }
    return name;
}

// The folder part of `path`: up to and including its last '\', '/' or ':'. The scan steps over
// double-byte characters, so a trail byte 0x5C is never taken for a separator.
std::string FolderPrefixOf(const std::string& path) {
    const unsigned codePage = ::GetACP();
    std::size_t end = 0;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t length = CharacterLength(codePage, rest);
        if (length == 1 && (rest[0] == '\\' || rest[0] == '/' || rest[0] == ':')) {
            end = path.size() - rest.size() + 1;
        }
        rest.remove_prefix(length);
    }
    return path.substr(0, end);
}

// A name part that differs from call to call and from process to process. It need not be
// secret: the file is created only if the name is free, and a taken name is tried again.
std::string UniqueSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    std::uint64_t x = static_cast<std::uint64_t>(now.QuadPart) ^
                      (std::uint64_t{::GetCurrentProcessId()} << 40) ^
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

}  // namespace

std::unique_ptr<File> CWin32FileSystem::Open(const std::string& path, OpenMode mode) {
    DWORD access = GENERIC_WRITE;
    DWORD creation = OPEN_ALWAYS;
    // A name is written only as a file of its own: a symbolic link (any reparse point) under it
    // and a file with other names (hard links) are opened as themselves, then deleted and made
    // anew, never written through. A read-only file fails the open for writing.
    DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT;
    switch (mode) {
        case OpenMode::kReadExisting:
            access = GENERIC_READ;
            creation = OPEN_EXISTING;
            flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
            break;
        case OpenMode::kWriteOpenAlways:
            creation = OPEN_ALWAYS;
            break;
        case OpenMode::kWriteCreateAlways:
            // Opened as it is and emptied once it is known to be a file of its own: a hard
            // link's other names keep their bytes.
            creation = OPEN_ALWAYS;
            break;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        const HANDLE handle =
            ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          creation, flags, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        if (::GetFileType(handle) != FILE_TYPE_DISK) {
            ::CloseHandle(handle);
            return nullptr;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (mode != OpenMode::kReadExisting &&
            (!::GetFileInformationByHandle(handle, &info) ||
             (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
             info.nNumberOfLinks > 1)) {
            ::CloseHandle(handle);
            if (info.nNumberOfLinks == 0 || !::DeleteFileA(path.c_str())) {
                return nullptr;
            }
            continue;
        }
        if (mode == OpenMode::kWriteCreateAlways && !::SetEndOfFile(handle)) {
            ::CloseHandle(handle);
            return nullptr;
        }
        return std::make_unique<CWin32File>(handle);
    }
    return nullptr;
}

bool CWin32FileSystem::ListFolder(const std::string& folderPrefix,
                                  std::vector<FolderEntry>& entries) {
    entries.clear();
    const std::string pattern = folderPrefix + "*.*";
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // A folder (a drive's root, say) may hold no entry at all; only a missing or
        // unreadable folder is a failure.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    bool ok = true;
    do {
        FolderEntry entry;
        entry.name = found.cFileName;
        entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(std::move(entry));
        if (!::FindNextFileA(search, &found)) {
            ok = ::GetLastError() == ERROR_NO_MORE_FILES;
            break;
        }
    } while (true);
    ::FindClose(search);
    return ok;
}

bool CWin32FileSystem::Delete(const std::string& path) {
    return ::DeleteFileA(path.c_str()) != 0;
}

bool CWin32FileSystem::IdentityOf(const std::string& path, FileIdentity& identity) {
    // No access asked, all sharing allowed: this open never conflicts with the run's own.
    const HANDLE handle =
        ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = HandleIdentity(handle, identity);
    ::CloseHandle(handle);
    return ok;
}

FolderLockStatus CWin32FileSystem::LockFolder(const std::string& folderPrefix,
                                              std::unique_ptr<FolderLock>& lock) {
    lock.reset();
    const DWORD attributes =
        ::GetFileAttributesA(folderPrefix.empty() ? "." : folderPrefix.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return FolderLockStatus::kNotLocked;
    }
    const std::string name = FolderLockName(folderPrefix);
    if (name.empty()) {
        return FolderLockStatus::kNotLocked;
    }
    const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        // ERROR_ACCESS_DENIED: the name exists, made by a run of another user of this session.
        return ::GetLastError() == ERROR_ACCESS_DENIED ? FolderLockStatus::kBusy
                                                       : FolderLockStatus::kNotLocked;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return FolderLockStatus::kBusy;
    }
    lock = std::make_unique<CWin32FolderLock>(mutex);
    return FolderLockStatus::kLocked;
}

std::unique_ptr<File> CWin32FileSystem::CreateTemporaryBeside(const std::string& path,
                                                              std::string& temporaryPath) {
    temporaryPath.clear();
    const std::string folderPrefix = FolderPrefixOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folderPrefix + ".quorvan-" + UniqueSuffix() + ".tmp";
        // CREATE_NEW: never an existing file, and never through a link of that name.
        const HANDLE handle =
            ::CreateFileA(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            temporaryPath = candidate;
            return std::make_unique<CWin32File>(handle, /*flushOnClose=*/true);
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return nullptr;
        }
    }
    return nullptr;
}

bool CWin32FileSystem::IsSystemFolder(const std::string& folderPrefix) {
    const std::string folder = folderPrefix.empty() ? std::string(".\\") : folderPrefix;
    const DWORD attributes = ::GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;  // no such folder: there is nothing in it to lose
    }
    const auto fullPath = [](const std::string& path) {
        char full[MAX_PATH * 2] = {};
        const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
        std::string result = length == 0 || length >= sizeof full ? std::string() : full;
        while (result.size() > 3 && (result.back() == '\\' || result.back() == '/')) {
            result.pop_back();
        }
        return result;
    };
    const std::string full = fullPath(folder);
    if (full.empty()) {
        return false;
    }
    // A drive's root ("C:\\") or a share's ("\\\\server\\share").
    if (full.size() <= 3 && full.size() >= 2 && full[1] == ':') {
        return true;
    }
    if (full.size() > 2 && full[0] == '\\' && full[1] == '\\') {
        const std::size_t server = full.find('\\', 2);
        if (server == std::string::npos || full.find('\\', server + 1) == std::string::npos) {
            return true;
        }
    }
    char profile[MAX_PATH * 2] = {};
    const DWORD length = ::GetEnvironmentVariableA("USERPROFILE", profile, sizeof profile);
    return length > 0 && length < sizeof profile &&
           ::lstrcmpiA(fullPath(profile).c_str(), full.c_str()) == 0;
}

bool CWin32FileSystem::CreateFolder(const std::string& path) {
    if (::CreateDirectoryA(path.c_str(), nullptr) != 0) {
        return true;
    }
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CWin32FileSystem::Rename(const std::string& from, const std::string& to) {
    // Refused here, not left to the system: not every implementation of MoveFileExA keeps a
    // read-only file.
    const DWORD attributes = ::GetFileAttributesA(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    return ::MoveFileExA(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace quorvan
