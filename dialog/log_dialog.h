#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialog/desktop_shell.h"
#include "platform/dialog_controls.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

// What the main dialog's handlers do, over the dialog's controls and the desktop's services,
// without the toolkit: the dialog binds its buttons to these.
namespace quorvan {

// The help file's name, looked for in the current directory first.
inline constexpr std::string_view kHelpFileName = "Quorvan.txt";
// Where an installation keeps the help file, relative to the folder of the program.
inline constexpr std::string_view kInstalledHelpFolder = "../share/quorvan/";

// A chosen folder as the output field takes it: with a '/' appended, unless the folder already
// ends in one (the root "/").
std::string FolderWithSeparator(std::string folder);

// Shows the folder chooser with `title`, opened at the current directory (not at the folder in
// the output field). Returns the chosen folder with FolderWithSeparator applied, or nothing
// when the user cancelled.
std::optional<std::string> BrowseForFolder(DesktopShell& shell, const std::string& title);

// The input chooser (button 1006): asks for an existing file in the current directory, with an
// empty name even when field 1005 holds a path, and writes the chosen full path into 1005. A
// cancelled chooser leaves the field as it was.
void BrowseInputLog(DialogControls& controls, DesktopShell& shell, const TextCodec& codec);

// The output chooser (button 1004): BrowseForFolder, then the folder into field 1003. A
// cancelled chooser leaves the field as it was.
void BrowseOutputFolder(DialogControls& controls, DesktopShell& shell, const TextCodec& codec);

// The help file to open: "Quorvan.txt" in the current directory if it is there, else the copy
// beside the program, else the installed copy (kInstalledHelpFolder from the program's folder).
// Nothing if none exists.
std::optional<std::string> FindHelpFile(DesktopShell& shell, FileSystem& files);

// The help button (1021): opens FindHelpFile's file with the desktop's default application. A
// missing help file is not reported.
void OpenHelp(DesktopShell& shell, FileSystem& files);

}  // namespace quorvan
