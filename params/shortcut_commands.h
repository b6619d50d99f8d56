#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_controls.h"
#include "platform/file_system.h"
#include "platform/run_ui.h"
#include "platform/shell_services.h"
#include "platform/text_codec.h"

namespace quorvan {

class ShortcutStore;

// The four names a shortcut saves, in the order of their positions (forum name, GO name, room
// number, room name), read from the dialog's controls and held to the capacities a run holds
// them to, so that a shortcut keeps what a run from the dialog would keep.
using ShortcutNameReader = std::array<std::string, 4> (*)(const DialogControls& controls,
                                                          const TextCodec& codec);

// A value a shortcut saves otherwise than its field holds it.
struct ShortcutValueChange {
    std::size_t position = 0;   // 0 to 5, as in the parameter string
    bool madeAbsolute = false;  // a relative path joined to the current directory; else a cut name
    std::string saved;          // the value as the shortcut holds it (native)
};

// What a dialog's commands work with, the shortcut commands' and the main dialog's alike. The
// caller owns every part; they must outlive a call. Without a store, shortcuts are files of the
// shell link format written and read through `files` (CFileShortcutStore).
struct DialogServices {
    DialogControls& controls;
    ShellServices& shell;
    FileSystem& files;
    RunUi& ui;
    const TextCodec& codec;
    ShortcutStore* store = nullptr;
    // How the names are read; null: each field into a kParamFieldBufferSize-byte buffer.
    ShortcutNameReader readNames = nullptr;
    // Where CreateParamShortcut lists the values it saves otherwise than the fields hold them,
    // for the caller to report in its own words; null: the confirmation names them.
    std::vector<ShortcutValueChange>* changes = nullptr;
    // The runs' choice of the search files, the parameter string's ninth position: saved with a
    // shortcut when on, and set from a shortcut that is loaded; null: no such choice.
    bool* search = nullptr;
};

// The commands of the shortcut button's menu.
inline constexpr int kShortcutMenuCreate = 1;
inline constexpr int kShortcutMenuLoad = 2;

enum class CreateShortcutStatus {
    kCreated,
    kNoProgramPath,       // the program's own path cannot be taken
    kNoCurrentDirectory,  // the current directory cannot be taken
    kUnsafeName,          // the name cannot be a file name in the current directory
    kQuotedValue,         // a value holds a double quote: it would not come back as one position
    kPathTooLong,         // a path longer than a parameter string keeps: it would come back cut
    kNameTooLong,  // a name longer than a token of a parameter string: it would come back cut
    kWriteFailed,  // the file could not be created or written
};

// The shortcut name (native): "HTML形式ログ作成 - ", the GO name (control 1010), "_", the room
// number (1008), each value read with a 128-byte buffer.
std::string ParamShortcutName(const DialogControls& controls, const TextCodec& codec);

// True if `name` can stand as one file name within a folder: not empty, not "." or "..", no
// '/' or NUL, and at most maxBytes bytes.
bool IsPlainFileName(std::string_view name, std::size_t maxBytes);

// Saves the dialog's parameters as a shortcut file in the current directory: the file name is
// the shortcut name + ".lnk", the target the program's own path, the description the shortcut
// name, the arguments the parameter string of the values below. A file of that name is
// replaced. The values are those a run would take wherever the shortcut is used later: the
// names as context.readNames reads them (the shortcut name is made of the GO name and room
// number so read), the log path and output folder whole, and a relative one made absolute from
// the current directory (ShellServices::AbsolutePath; an empty path stays empty), since the
// shortcut may be used from any directory, or from none that is defined. On success shows the
// confirmation (caption "ショートカット作成", OK, information icon): the current directory,
// "に、", the file name, " を作成しました。", then, unless context.changes takes them, a line
// for each value saved otherwise than its field holds it. On failure nothing is confirmed and
// a message says the shortcut was not created. Refused before anything is written, so that a
// shortcut always gives back the parameters it was saved with: a value with a double quote
// (read back, it would shift every later position), a path longer than a parameter string
// keeps or a name longer than a token (read back, either would come back cut, and a cut path
// names another file or folder), and a name that is not a plain file name or makes the path
// too long for the platform (no file is ever written outside the current directory).
[[nodiscard]] CreateShortcutStatus CreateParamShortcut(const DialogServices& context);

// Asks for a shortcut file with the open-file chooser (filter "*.lnk", starting in the current
// directory) and applies its argument string, the whole of it, to the dialog. A file that
// cannot be read as a shortcut applies the empty string: every field empty, the first button
// of each group checked. A cancelled chooser changes nothing.
void LoadParamShortcut(const DialogServices& context);

// The shortcut button's menu: shows its two commands with its top-left corner at
// `buttonBottomLeft` (the button's left edge and bottom edge on the screen) and runs the chosen
// command. A dismissed menu (0 or less) or an unknown command does nothing.
void RunShortcutMenu(const DialogServices& context, ScreenPoint buttonBottomLeft);

}  // namespace quorvan
