#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace quorvan {
namespace {

// One ReadFile or WriteFile moves at most this much; the DWORD counts cannot hold more.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// The error code of the last failed operation on this thread, as GetLastError keeps it: 0 for
// none. Kept apart, since the calls between a failure and LastError change the system's own.
thread_local DWORD t_lastError = 0;

// Records the system's error of the call that just failed; returns false for the caller.
bool Failed() {
    t_lastError = ::GetLastError();
    return false;
}

// The path as the wide calls take it.
std::wstring Wide(const std::string& path) {
    return WideFromUtf8(path);
}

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
                return Failed();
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
            if (!::WriteFile(m_handle, in + total, chunk, &n, nullptr)) {
                return Failed();
            }
            if (n == 0) {
                t_lastError = ERROR_WRITE_FAULT;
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
        const bool flushed = !m_flushOnClose || ::FlushFileBuffers(handle) != 0 || Failed();
        return (::CloseHandle(handle) != 0 || Failed()) && flushed;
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

// The full path of `path` (GetFullPathNameW); empty if it cannot be had.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return {};
    }
    full.resize(length);
    return full;
}

// The mutex name of a folder: its full path, upper-cased as the file system compares names,
// hashed (FNV-1a over the UTF-16 units) into a name of fixed length. Empty if the path cannot
// be had.
std::string FolderLockName(const std::string& folderPrefix) {
    const std::wstring folder = folderPrefix.empty() ? std::wstring(L".\\") : Wide(folderPrefix);
    std::wstring wide = FullPath(folder);
    if (wide.empty()) {
        return {};
    }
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

// The folder part of `path`: up to and including its last '\', '/' or ':' (in UTF-8 no byte
// of a longer character is one of them).
std::string FolderPrefixOf(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/:");
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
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
        case OpenMode::kWriteCreateNew:
            // Made here or not at all: a name already taken, by a link too, fails.
            creation = CREATE_NEW;
            break;
    }
    const std::wstring widePath = Wide(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const HANDLE handle =
            ::CreateFileW(widePath.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          creation, flags, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            Failed();
            return nullptr;
        }
        if (::GetFileType(handle) != FILE_TYPE_DISK) {
            ::CloseHandle(handle);
            t_lastError = ERROR_INVALID_NAME;
            return nullptr;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (mode != OpenMode::kReadExisting &&
            (!::GetFileInformationByHandle(handle, &info) ||
             (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
             info.nNumberOfLinks > 1)) {
            ::CloseHandle(handle);
            if (info.nNumberOfLinks == 0) {
                t_lastError = ERROR_ACCESS_DENIED;
                return nullptr;
            }
            if (!::DeleteFileW(widePath.c_str())) {
                Failed();
                return nullptr;
            }
            continue;
        }
        if (mode == OpenMode::kWriteCreateAlways && !::SetEndOfFile(handle)) {
            Failed();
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
    const std::wstring pattern = Wide(folderPrefix + "*.*");
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // A folder (a drive's root, say) may hold no entry at all; only a missing or
        // unreadable folder is a failure.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND || Failed();
    }
    bool ok = true;
    do {
        FolderEntry entry;
        entry.name = Utf8FromWide(found.cFileName);
        entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(std::move(entry));
        if (!::FindNextFileW(search, &found)) {
            ok = ::GetLastError() == ERROR_NO_MORE_FILES || Failed();
            break;
        }
    } while (true);
    ::FindClose(search);
    return ok;
}

bool CWin32FileSystem::Delete(const std::string& path) {
    return ::DeleteFileW(Wide(path).c_str()) != 0 || Failed();
}

bool CWin32FileSystem::IdentityOf(const std::string& path, FileIdentity& identity) {
    // No access asked, all sharing allowed: this open never conflicts with the run's own.
    const HANDLE handle =
        ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
        ::GetFileAttributesW(Wide(folderPrefix.empty() ? "." : folderPrefix).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return FolderLockStatus::kNotLocked;
    }
    const std::string name = FolderLockName(folderPrefix);
    if (name.empty()) {
        return FolderLockStatus::kNotLocked;
    }
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, Wide(name).c_str());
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
        const HANDLE handle = ::CreateFileW(Wide(candidate).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            temporaryPath = candidate;
            return std::make_unique<CWin32File>(handle, /*flushOnClose=*/true);
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            t_lastError = error;
            return nullptr;
        }
    }
    return nullptr;
}

bool CWin32FileSystem::IsSystemFolder(const std::string& folderPrefix) {
    const std::wstring folder = folderPrefix.empty() ? std::wstring(L".\\") : Wide(folderPrefix);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;  // no such folder: there is nothing in it to lose
    }
    const auto fullPath = [](const std::wstring& path) {
        std::wstring result = FullPath(path);
        while (result.size() > 3 && (result.back() == L'\\' || result.back() == L'/')) {
            result.pop_back();
        }
        return result;
    };
    const std::wstring full = fullPath(folder);
    if (full.empty()) {
        return false;
    }
    // A drive's root ("C:\\") or a share's ("\\\\server\\share").
    if (full.size() <= 3 && full.size() >= 2 && full[1] == L':') {
        return true;
    }
    if (full.size() > 2 && full[0] == L'\\' && full[1] == L'\\') {
        const std::size_t server = full.find(L'\\', 2);
        if (server == std::wstring::npos || full.find(L'\\', server + 1) == std::wstring::npos) {
            return true;
        }
    }
    const DWORD size = ::GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
    if (size == 0) {
        return false;
    }
    std::wstring profile(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", profile.data(), size);
    if (length == 0 || length >= size) {
        return false;
    }
    profile.resize(length);
    return ::lstrcmpiW(fullPath(profile).c_str(), full.c_str()) == 0;
}

bool CWin32FileSystem::CreateFolder(const std::string& path) {
    const std::wstring widePath = Wide(path);
    if (::CreateDirectoryW(widePath.c_str(), nullptr) != 0) {
        return true;
    }
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return true;
    }
    t_lastError = error;
    return false;
}

bool CWin32FileSystem::Rename(const std::string& from, const std::string& to) {
    // Refused here, not left to the system: not every implementation of MoveFileExW keeps a
    // read-only file.
    const std::wstring wideTo = Wide(to);
    const DWORD attributes = ::GetFileAttributesW(wideTo.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        t_lastError = ERROR_ACCESS_DENIED;
        return false;
    }
    return ::MoveFileExW(Wide(from).c_str(), wideTo.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
           Failed();
}

std::string CWin32FileSystem::LastError() const {
    return SystemMessage(t_lastError);
}

std::string SystemMessage(unsigned long error) {
    if (error == 0) {
        return {};
    }
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message =
        length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) {
        ::LocalFree(text);
    }
    // The system's texts end in a line break, which a message line does not want.
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    if (message.empty()) {
        return "error " + std::to_string(error);
    }
    return Utf8FromWide(message);
}

}  // namespace quorvan
