#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvan {

// A point on the screen, in pixels.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// One entry of a pop-up menu. Command 0 is a separator (its text is not shown). Texts are
// native.
struct PopupMenuItem {
    int command = 0;
    std::string text;
};

// Options of the open-file chooser. The values are those of the Windows chooser, so a Windows
// build passes them through; other builds honour what they can.
enum OpenFileFlag : std::uint32_t {
    kOpenFileHideReadOnly = 0x4,
    kOpenFileNoChangeDir = 0x8,  // the process's current directory stays as it was
    kOpenFileMustExist = 0x1000,
    kOpenFileExplorer = 0x80000,
    kOpenFileNoDereferenceLinks = 0x100000,  // a shortcut is returned itself, not its target
};

// What the open-file chooser shows. Texts and paths are native.
struct OpenFileRequest {
    std::string filterDescription;  // the one filter entry, "Text files (*.txt)" say
    std::string filterPattern;      // its pattern, "*.txt" say
    std::string title;
    std::uint32_t flags = 0;  // OpenFileFlag values
    std::string initialDirectory;
};

// The longest file name and path the platform takes, in native bytes, without a terminator.
struct FileNameLimits {
    std::size_t maxNameBytes = 0;
    std::size_t maxPathBytes = 0;
};

// What the shortcut commands need of the desktop shell and the process: a pop-up menu, the
// open-file chooser, the current directory (and paths made absolute from it) and the program's
// own path. Implementations: posix/ (no GUI: the menu and the chooser answer "dismissed"), the
// desktop dialog's own, fake/.
class ShellServices {
  public:
    virtual ~ShellServices() = default;

    // Shows a pop-up menu of `items` with its top-left corner at `topLeft` and waits for the
    // choice. Returns the chosen item's command, or 0 (or less) when the menu was dismissed.
    virtual int ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) = 0;
    // Shows the open-file chooser. Returns the chosen file's full path, or nothing when the
    // user cancelled (or no chooser can be shown).
    virtual std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) = 0;
    // The process's current directory, without a trailing separator unless it is a root.
    // Nothing if it cannot be taken.
    virtual std::optional<std::string> CurrentDirectory() = 0;
    // `path` as a path that names the same file from any current directory: an absolute path is
    // given back as it is, a relative one is joined to the process's current directory (on
    // POSIX without resolving "..", "." or links; on Windows as the system completes it, drive-
    // relative forms included). The empty path stays empty. Nothing if the current directory
    // cannot be taken or the result cannot be expressed in the native encoding.
    virtual std::optional<std::string> AbsolutePath(const std::string& path) = 0;
    // The full path of the running program's file. Nothing if it cannot be taken.
    virtual std::optional<std::string> ProgramPath() = 0;
    // The platform's limits on file names and paths.
    virtual FileNameLimits NameLimits() const = 0;
};

}  // namespace quorvan
