#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace quorvan {

// A shortcut file in the shell link binary format of Windows (.lnk), holding the three
// properties a parameter shortcut has. Texts are native.
struct ShortcutProperties {
    std::string targetPath;   // the program the shortcut starts
    std::string arguments;    // its command line: a parameter string
    std::string description;  // the shortcut's name
};

// Files larger than this are not read as shortcuts: a parameter shortcut is about 2 KB.
inline constexpr std::size_t kShortcutFileMaxBytes = 1 << 20;

enum class ShortcutParseStatus {
    kOk,
    kNotAShortcut,  // no shell link header
    kDamaged,       // a header, but a size or offset points past the data
};

enum class ShortcutFileStatus {
    kOk,
    kCannotOpen,
    kCannotRead,  // a read failed, or the file is larger than kShortcutFileMaxBytes
    kNotAShortcut,
    kDamaged,
    kCannotWrite,  // a write, the close, or putting the file in place under its name failed
    kTooLong,      // a text longer than the format can hold
};

// The bytes of a shortcut file with `properties`: a header (flags HasLinkInfo, HasName,
// HasArguments, IsUnicode; show command normal; times, sizes and attributes 0), a link info
// with a local fixed volume and the target as its local base path (in CP932, with '?' for a
// character CP932 lacks, and then also in UTF-16), the description and the arguments as
// UTF-16 strings, and the terminal block. False, leaving `bytes` unspecified, when the
// description or the arguments exceed 65535 UTF-16 units.
[[nodiscard]] bool ComposeShortcutFile(const ShortcutProperties& properties, const TextCodec& codec,
                                       std::string& bytes);

// Reads the properties from the bytes of a shortcut file written by any program. Every size
// and offset is checked against `bytes`; nothing past it is read. A target identifier list is
// skipped by its size. Strings are read as UTF-16 or, in a file without the Unicode flag, as
// CP932 (counted in bytes); each ends at its first NUL, which drops the terminator some
// writers count in. The target is the link info's local base path and common path suffix
// (the UTF-16 forms where present), left empty when the link info holds none or is damaged.
// The fields found before a failure are set; the caller owns `properties`.
[[nodiscard]] ShortcutParseStatus ParseShortcutFile(std::string_view bytes, const TextCodec& codec,
                                                    ShortcutProperties& properties);

// Composes a shortcut file and writes it to `path`, replacing a file there (a symbolic link of
// that name is replaced itself, never written through). The file is written beside `path`
// under a temporary name and then renamed to it, so `path` holds the old file or the whole new
// one, never a part. kCannotOpen when the temporary file cannot be made; on kCannotWrite (a
// failed write or close, or a rename refused: `path` is a folder or a read-only file) the
// temporary file is deleted again and `path` is untouched. On kTooLong nothing is written.
[[nodiscard]] ShortcutFileStatus WriteShortcutFile(FileSystem& files, const std::string& path,
                                                   const ShortcutProperties& properties,
                                                   const TextCodec& codec);

// Reads the shortcut file at `path` into `properties`. On any result but kOk, `properties` is
// left empty, so a file that is not a readable shortcut gives empty arguments.
[[nodiscard]] ShortcutFileStatus ReadShortcutFile(FileSystem& files, const std::string& path,
                                                  const TextCodec& codec,
                                                  ShortcutProperties& properties);

// The argument string (native) of the shortcut file at `path`: the whole string, however long.
// Empty on any failure; the status says which.
[[nodiscard]] ShortcutFileStatus ReadShortcutArguments(FileSystem& files, const std::string& path,
                                                       const TextCodec& codec,
                                                       std::string& arguments);

}  // namespace quorvan
