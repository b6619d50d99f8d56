#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "dialog/desktop_shell.h"
#include "params/shortcut_commands.h"
#include "platform/dialog_controls.h"
#include "platform/file_system.h"
#include "platform/run_ui.h"
#include "platform/shell_services.h"
#include "platform/text_codec.h"

// What the main dialog's handlers do, over the dialog's controls and the desktop's services,
// without a toolkit: both dialog programs (wxWidgets, Win32) bind their buttons to these.
namespace quorvan {

class ShortcutStore;

// The help file's name, looked for in the current directory first.
inline constexpr std::string_view kHelpFileName = "Quorvan.txt";
// Where an installation keeps the help file, relative to the folder of the program.
inline constexpr std::string_view kInstalledHelpFolder = "../share/quorvan/";

// A chosen folder as the output field takes it: with a '/' appended, unless the folder already
// ends in one (the root "/").
std::string FolderWithSeparator(std::string folder);

// Shows the folder chooser with `title`, opened at the current directory (not at the folder in
// the output field). Returns the chosen folder as the output field takes it (the shell's
// FolderForField), or nothing when the user cancelled.
std::optional<std::string> BrowseForFolder(DesktopShell& shell, const std::string& title);

// The input chooser (button 1006): asks for an existing file (any name: the shell's
// AllFilesPattern) in the current directory, with an empty name even when field 1005 holds a
// path, and writes the chosen full path into 1005. A cancelled chooser leaves the field as it
// was.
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

// The four names (forum name, GO name, room number, room name) as a run reads them
// (ReadConvertParams): each held to its capacity in CP932 bytes, cut at a character boundary.
// Every front end saves shortcuts with these (DialogServices::readNames), so that a shortcut
// keeps what a run keeps.
std::array<std::string, 4> ReadNamesAsARunDoes(const DialogControls& controls,
                                               const TextCodec& codec);

// The main dialog's handlers, without a toolkit. A dialog program draws the controls, implements
// DialogControls over them, and calls these from its own handlers of the same names.
class CLogDialogModel {
  public:
    // The caller owns every part; each must outlive the model. `shortcuts` is where shortcuts
    // are saved and read; null: shell link files through `files`.
    CLogDialogModel(DialogControls& controls, DesktopShell& shell, FileSystem& files, RunUi& ui,
                    const TextCodec& codec, ShortcutStore* shortcuts = nullptr)
        : m_services{controls, shell,    files, ui, codec, shortcuts, &ReadNamesAsARunDoes,
                     nullptr,  &m_search},
          m_shell(shell) {}

    // Applies the command line as a parameter string, also when it is empty: that gives the
    // initial state, six empty fields and the first button of each group checked. A ninth
    // position of 1 has every run of this dialog write the search files too
    // (ParamStringAsksForSearch); a shortcut saved from the dialog keeps that choice, and one
    // that is loaded sets it.
    void OnInitDialog(std::string_view commandLine);
    // Shows a notice (native text) in a message box with the application's name as caption.
    void ShowNotice(const std::string& text);
    // Button 1: reads the controls and runs one conversion, then, when the archive was written,
    // offers the icons its pages show (OfferArchiveIcons); every outcome has been shown to the
    // user when it returns. An allocation the run could not report itself ends the wait cursor
    // and says the memory ran out.
    void OnOK();
    // Button 1006: BrowseInputLog.
    void OnBrowseInput();
    // Button 1004: BrowseOutputFolder.
    void OnBrowseOutput();
    // Button 1011: the shortcut menu with its top-left corner at `buttonBottomLeft` (the
    // button's left and bottom edges on the screen), and the chosen command.
    void OnShortcutMenu(ScreenPoint buttonBottomLeft);
    // Button 1021: the shell's OpenHelpFile.
    void OnHelpButton();
    // The dialog's own context menu, for a desktop whose window manager's menu cannot take the
    // about item: one item, the about command, at `at`. Returns the chosen command, or 0 (or
    // less) when the menu was dismissed.
    int ShowAboutMenu(ScreenPoint at);

  private:
    DialogServices m_services;  // its shell is m_shell
    DesktopShell& m_shell;
    bool m_search = false;  // the runs write the search files too
};

}  // namespace quorvan
