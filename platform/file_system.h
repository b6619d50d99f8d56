#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

// One open file. Closing happens in the destructor at the latest; Close() reports whether the
// data written so far reached the file system. Paths and names are in the native encoding.
class File {
  public:
    virtual ~File() = default;

    // Size of the file in bytes. False if it cannot be taken.
    [[nodiscard]] virtual bool Size(std::uint64_t& size) = 0;
    // Current position, counted from the file's start. False if it cannot be taken.
    [[nodiscard]] virtual bool Position(std::uint64_t& position) = 0;
    // Moves the position to the end of the file and gives back the new position.
    [[nodiscard]] virtual bool SeekToEnd(std::uint64_t& position) = 0;
    // Reads up to `size` bytes at the position. `got` is the number of bytes read; a failed read
    // returns false with `got` 0. Fewer bytes than asked for means the end of the file was met.
    [[nodiscard]] virtual bool Read(void* buffer, std::size_t size, std::size_t& got) = 0;
    // Writes all `size` bytes at the position; false unless every byte was written.
    [[nodiscard]] virtual bool Write(const void* data, std::size_t size) = 0;
    // Closes the file; false if the system reported a failure (data may not have reached the
    // disk). Calling it twice is harmless; the second call returns true.
    [[nodiscard]] virtual bool Close() = 0;

    [[nodiscard]] bool Write(std::string_view text) { return Write(text.data(), text.size()); }
};

enum class OpenMode {
    // Read an existing file, others may read and write it meanwhile; sequential access.
    kReadExisting,
    // Write; open the file if it exists, else create it (the position starts at 0).
    kWriteOpenAlways,
    // Write; always a new empty file, replacing an existing one.
    kWriteCreateAlways,
};

struct FolderEntry {
    std::string name;  // the entry's name within the folder, without any path
    bool isDirectory = false;
};

// The files the engine reads and writes. Every operation reports failure by its result; none
// throws. Implementations: posix/ for Linux and macOS, fake/ for tests.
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
    [[nodiscard]] virtual bool Delete(const std::string& path) = 0;

    // The system's reason for the last operation of this file system, or of a file it opened,
    // that failed ("Permission denied", say), in the native encoding; empty when none failed or
    // the system gave no reason. Operations that succeed leave it as it was, so it is read right
    // after the failure it explains. It is only shown to the user, never decided on.
    [[nodiscard]] virtual std::string LastError() const { return {}; }
};

}  // namespace quorvan
