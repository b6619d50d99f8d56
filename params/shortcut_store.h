#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "params/shortcut_file.h"
#include "platform/file_system.h"
#include "platform/shell_services.h"
#include "platform/text_codec.h"

namespace quorvan {

// Where parameter shortcuts are saved and loaded: a shortcut file written and read in the
// shell link format through the FileSystem (CFileShortcutStore, every platform), or the
// system's own shell link object (the Windows build's). Paths and texts are native.
class ShortcutStore {
  public:
    virtual ~ShortcutStore() = default;

    // The path of the file `fileName` in `folder` (a directory as ShellServices gives it,
    // without a trailing separator unless it is a root). Nothing if `fileName` cannot stand as
    // one plain file name within that folder, or the path exceeds the limits: a name that could
    // place the file elsewhere is refused, never written. The default is the POSIX rule: no '/'
    // or NUL, not "." or "..", joined with '/'.
    virtual std::optional<std::string> PathInFolder(const std::string& folder,
                                                    std::string_view fileName,
                                                    const FileNameLimits& limits) const;
    // Saves a shortcut with `properties` at `path`, replacing a file there: written under a
    // temporary name in the same folder and renamed over `path`, so `path` holds the old file or
    // the whole new one, and a link of that name is replaced, never written through. kOk only
    // when the whole shortcut was saved; on any failure nothing is left behind.
    [[nodiscard]] virtual ShortcutFileStatus Save(const std::string& path,
                                                  const ShortcutProperties& properties) = 0;
    // The whole argument string of the shortcut at `path`, however long. Empty on any failure;
    // the status says which.
    [[nodiscard]] virtual ShortcutFileStatus LoadArguments(const std::string& path,
                                                           std::string& arguments) = 0;
};

// The shortcut file format of params/shortcut_file.h, through a FileSystem. Both references
// must outlive the store.
class CFileShortcutStore final : public ShortcutStore {
  public:
    CFileShortcutStore(FileSystem& files, const TextCodec& codec)
        : m_files(files), m_codec(codec) {}

    [[nodiscard]] ShortcutFileStatus Save(const std::string& path,
                                          const ShortcutProperties& properties) override;
    [[nodiscard]] ShortcutFileStatus LoadArguments(const std::string& path,
                                                   std::string& arguments) override;

  private:
    FileSystem& m_files;
    const TextCodec& m_codec;
};

}  // namespace quorvan
