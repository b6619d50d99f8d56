#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace quorvan {
namespace {

// One ReadFile or WriteFile moves at most this much; the DWORD counts cannot hold more.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

class CWin32File final : public File {
  public:
    explicit CWin32File(HANDLE handle) : m_handle(handle) {}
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
        return ::CloseHandle(handle) != 0;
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
};

}  // namespace

std::unique_ptr<File> CWin32FileSystem::Open(const std::string& path, OpenMode mode) {
    DWORD access = GENERIC_WRITE;
    DWORD creation = OPEN_ALWAYS;
    switch (mode) {
        case OpenMode::kReadExisting:
            access = GENERIC_READ;
            creation = OPEN_EXISTING;
            break;
        case OpenMode::kWriteOpenAlways:
            creation = OPEN_ALWAYS;
            break;
        case OpenMode::kWriteCreateAlways:
            creation = CREATE_ALWAYS;
            break;
    }
    const HANDLE handle =
        ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<CWin32File>(handle);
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

}  // namespace quorvan
