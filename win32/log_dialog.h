#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

#include "dialog/log_dialog.h"
#include "platform/dialog_controls.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_run_ui.h"
#include "platform/win32/win32_text_codec.h"
#include "win32/shell_link_store.h"
#include "win32/win32_desktop_shell.h"
#include "win32/win_dialog.h"

namespace quorvan {

// The resources of the program (res/quorvan.rc).
inline constexpr int kIdAboutDialog = 100;
inline constexpr int kIdAboutItemText = 101;
inline constexpr int kIdMainDialog = 102;
inline constexpr int kIdApplicationIcon = 128;

// The about box: dialog 100, closed by its OK button or Esc.
class CAboutDlg final : public CDialog {
  public:
    explicit CAboutDlg(CDialog* parent) : CDialog(kIdAboutDialog, parent) {}
};

// The main dialog (dialog 102): the conversion's parameters, the run on button 1, the two
// choosers, the shortcut menu, help, and the about item of the system menu. Its controls are
// reached by number, also by the engine (DialogControls). What the handlers do is the dialog
// model's (CLogDialogModel); this class draws and dispatches.
class CLogDialog final : public CDialog, public DialogControls {
  public:
    // `commandLine` is applied as a parameter string when the dialog opens.
    CLogDialog(CDialog* parent, std::string commandLine, std::string applicationName);

    // DialogControls. GetItemText reads the whole text and cuts it to bufferSize - 1 bytes at
    // a character boundary, never inside a double-byte character.
    std::string GetItemText(int id, std::size_t bufferSize) const override;
    void SetItemText(int id, std::string_view text) override;
    void CheckButton(int id, bool checked) override;
    bool IsButtonChecked(int id) const override;

    HICON Icon() const { return m_icon; }

  protected:
    std::span<const MapEntry> GetMessageMap() const override;
    BOOL OnInitDialog() override;
    // Reads the controls and runs one conversion; the dialog stays open with its values.
    void OnOK() override;

  private:
    LRESULT OnSysCommand(WPARAM command, LPARAM position);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    LRESULT OnBrowseInput(WPARAM, LPARAM);
    LRESULT OnBrowseOutput(WPARAM, LPARAM);
    LRESULT OnShortcutMenu(WPARAM, LPARAM);
    LRESULT OnHelpButton(WPARAM, LPARAM);

    HICON m_icon;
    std::string m_commandLine;
    CWin32TextCodec m_codec;
    CWin32FileSystem m_files;
    CWin32RunUi m_ui;
    CWin32DesktopShell m_shell;
    CShellLinkStore m_shortcuts;
    CLogDialogModel m_model;
};

}  // namespace quorvan
