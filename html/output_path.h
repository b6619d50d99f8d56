#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quorvan {

// How a platform writes paths: the separator, and whether the scan for the last separator must
// step over CP932 double-byte characters (paths in CP932, where the second byte of a character
// can be 0x5C, the backslash). The Windows build holds paths in UTF-8, where every byte 0x5C is
// a backslash.
enum class PathStyle { kPosix, kWindowsAnsi, kWindowsUtf8 };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindowsUtf8;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

// The position of the last separator in `path`, or npos. In kWindowsAnsi the scan steps over
// double-byte characters, so a trail byte 0x5C never counts as a backslash.
std::size_t FindLastSeparator(std::string_view path, PathStyle style);

// The folder prefix of an output folder: the folder followed by the separator, unless the last
// separator is already its last byte.
std::string FolderPrefix(std::string_view folder, PathStyle style);

// The longest file name the run writes into an output folder ("xNNNNN.html").
inline constexpr std::size_t kLongestOutputName = 11;

// The path buffer of a run: the folder prefix and a slot for one file name. Writing a name
// replaces the previous one. The run only uses prefixes that Fit, so every name it writes itself
// fits the platform's path capacity; a longer name from a folder listing is held whole and left
// for the file system to refuse.
class OutputPath {
  public:
    // Whether a prefix leaves room for the longest output name within the path capacity.
    static bool Fits(std::string_view prefix) {
        return prefix.size() + kLongestOutputName + 1 <= kPathCapacity;
    }

    // Takes a prefix that Fits().
    explicit OutputPath(std::string prefix);

    const std::string& Prefix() const { return m_prefix; }
    // Writes `name` into the slot and gives back the full path (valid until the next call).
    const std::string& SetName(std::string_view name);
    // The full path with the name last written.
    const std::string& Path() const { return m_path; }

  private:
    std::string m_prefix;
    std::string m_path;
};

}  // namespace quorvan
