#pragma once

#include <wx/dialog.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "dialog/desktop_shell.h"
#include "dialog/log_dialog.h"
#include "platform/dialog_controls.h"
#include "platform/file_system.h"
#include "platform/run_ui.h"
#include "platform/text_codec.h"

class wxContextMenuEvent;
class wxInitDialogEvent;

namespace quorvan {

// What the main dialog works with. The caller owns every part; each must outlive the dialog.
struct DialogEnvironment {
    FileSystem& files;
    const TextCodec& codec;
    DesktopShell* shell = nullptr;  // null: the dialog's own (the toolkit's menus and choosers)
    RunUi* ui = nullptr;            // null: the dialog's own message boxes and busy cursor
};

// The main dialog: the eight parameters of a conversion, the run (button 1 or Enter), the two
// choosers, the shortcut menu, help and the about box. Its controls keep their fixed numbers,
// through which the engine reads and fills them (DialogControls). Button 2, Esc and the close
// box end it.
class CLogDialog : public wxDialog, public DialogControls {
  public:
    // `commandLine` is the parameter string applied when the dialog opens. A `startupNotice`
    // (native text) is shown in a message box once the dialog is on screen.
    CLogDialog(wxWindow* parent, const DialogEnvironment& environment, std::string commandLine,
               std::string startupNotice = {});
    ~CLogDialog() override;

    // DialogControls over the dialog's controls. Unchecking a radio button is done by checking
    // another of its group, as the engine always does.
    std::string GetItemText(int id, std::size_t bufferSize) const override;
    void SetItemText(int id, std::string_view text) override;
    void CheckButton(int id, bool checked) override;
    bool IsButtonChecked(int id) const override;

    // A system command: the about command (16, whatever the lowest four bits) shows the about
    // box; every other command is left to the window manager.
    void OnSysCommand(int command, long argument);

  private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnBrowseInput(wxCommandEvent& event);
    void OnBrowseOutput(wxCommandEvent& event);
    void OnShortcutMenu(wxCommandEvent& event);
    void OnHelpButton(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    FileSystem& m_files;
    const TextCodec& m_codec;
    std::unique_ptr<DesktopShell> m_ownShell;
    std::unique_ptr<RunUi> m_ownUi;
    DesktopShell& m_shell;
    RunUi& m_ui;
    std::string m_commandLine;
    std::string m_startupNotice;
    CLogDialogModel m_model;
};

}  // namespace quorvan
