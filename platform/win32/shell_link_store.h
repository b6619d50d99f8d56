#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "params/shortcut_store.h"

namespace quorvan {

// Parameter shortcuts through the system's shell link object (CLSID_ShellLink, IShellLinkA and
// IPersistFile). COM is initialised for the calling thread around each save and each load.
// Paths and texts are ANSI code page bytes.
class CShellLinkStore final : public ShortcutStore {
  public:
    // The Windows rule: `fileName` is refused when it is empty, ".", "..", longer than the
    // limit, holds a control character or one of \ / : * ? " < > |, or ends in a dot or a
    // space (which the system would drop). The scan steps over double-byte characters, so a
    // trail byte 0x5C or 0x7C is never taken for a separator. The path is the folder, a '\'
    // unless the folder already ends in one, and the name.
    std::optional<std::string> PathInFolder(const std::string& folder, std::string_view fileName,
                                            const FileNameLimits& limits) const override;
    // Sets the arguments, the target and the description, and saves the link with IPersistFile
    // (remembering the file) under a temporary name beside `path`, which MoveFileExA then puts
    // over `path`. kCannotOpen when the link object cannot be created or offers no IPersistFile,
    // or the temporary file cannot be made; kCannotWrite when a property, the save or the move
    // is refused, after deleting the temporary file.
    [[nodiscard]] ShortcutFileStatus Save(const std::string& path,
                                          const ShortcutProperties& properties) override;
    // Loads the link read-only and takes its arguments whole: the buffer holds the longest
    // argument string the file format can carry, and is terminated here, whatever the link
    // object wrote into it.
    [[nodiscard]] ShortcutFileStatus LoadArguments(const std::string& path,
                                                   std::string& arguments) override;
};

// The path as UTF-16 for IPersistFile, from the ANSI code page. Empty when it cannot be
// converted.
std::wstring WidePath(const std::string& path);

}  // namespace quorvan
