#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "params/shortcut_store.h"

namespace quorvan {

// Parameter shortcuts through the system's shell link object (CLSID_ShellLink, IShellLinkW and
// IPersistFile). COM is initialised for the calling thread around each save and each load.
// Paths and texts are UTF-8, given to the link object as UTF-16.
class CShellLinkStore final : public ShortcutStore {
  public:
    // The Windows rule: `fileName` is refused when it is empty, ".", "..", longer than the
    // limit, holds a control character or one of \ / : * ? " < > |, or ends in a dot or a
    // space (which the system would drop). The path is the folder, a '\' unless the folder
    // already ends in one, and the name; refused too when it passes the limit in bytes or
    // kMaxPathUnits in UTF-16.
    std::optional<std::string> PathInFolder(const std::string& folder, std::string_view fileName,
                                            const FileNameLimits& limits) const override;
    // Sets the arguments, the target and the description, and saves the link with IPersistFile
    // (remembering the file) under a temporary name beside `path`, which MoveFileExW then puts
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

}  // namespace quorvan
