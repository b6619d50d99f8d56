#include "app/log_dialog_ui.h"

#include <wx/button.h>
#include <wx/iconbndl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/about_dialog_ui.h"
#include "app/desktop_ui.h"
#include "app/dialog_builder_ui.h"
#include "app/wx_text.h"
#include "dialog/dialog_templates.h"

namespace quorvan {

namespace {

std::unique_ptr<DesktopShell> OwnShellUnless(DesktopShell* given, wxWindow& owner) {
    return given != nullptr ? nullptr : std::make_unique<CWxDesktopShell>(owner);
}

std::unique_ptr<RunUi> OwnUiUnless(RunUi* given, wxWindow& owner, const TextCodec& codec) {
    return given != nullptr ? nullptr : std::make_unique<CWxRunUi>(owner, codec);
}

}  // namespace

CLogDialog::CLogDialog(wxWindow* parent, const DialogEnvironment& environment,
                       std::string commandLine, std::string startupNotice)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_files(environment.files),
      m_codec(environment.codec),
      m_ownShell(OwnShellUnless(environment.shell, *this)),
      m_ownUi(OwnUiUnless(environment.ui, *this, environment.codec)),
      m_shell(environment.shell != nullptr ? *environment.shell : *m_ownShell),
      m_ui(environment.ui != nullptr ? *environment.ui : *m_ownUi),
      m_commandLine(std::move(commandLine)),
      m_startupNotice(std::move(startupNotice)),
      m_model(*this, m_shell, m_files, m_ui, m_codec) {
    BuildDialogControls(*this, MainDialogTemplate(), m_codec);
    SetIcons(wxIconBundle(ApplicationIcon()));
    Bind(wxEVT_INIT_DIALOG, &CLogDialog::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CLogDialog::OnOK, this, kIdOk);
    Bind(wxEVT_BUTTON, &CLogDialog::OnBrowseInput, this, kIdBrowseInput);
    Bind(wxEVT_BUTTON, &CLogDialog::OnBrowseOutput, this, kIdBrowseOutput);
    Bind(wxEVT_BUTTON, &CLogDialog::OnShortcutMenu, this, kIdShortcutMenu);
    Bind(wxEVT_BUTTON, &CLogDialog::OnHelpButton, this, kIdHelp);
    Bind(wxEVT_CONTEXT_MENU, &CLogDialog::OnContextMenu, this);
    // Button 2 is the cancel command: it, Esc and the close box end the dialog. Button 1 is
    // bound to OnOK, which runs a conversion and keeps the dialog open.
    SetEscapeId(kIdCancel);
    CentreOnScreen();
}

CLogDialog::~CLogDialog() = default;

std::string CLogDialog::GetItemText(int id, std::size_t bufferSize) const {
    const auto* field = dynamic_cast<const wxTextCtrl*>(FindWindow(id));
    if (field == nullptr || bufferSize == 0) {
        return {};
    }
    const std::string text = FromWx(field->GetValue());
    return text.substr(0, m_codec.FitNative(text, bufferSize - 1));
}

void CLogDialog::SetItemText(int id, std::string_view text) {
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(id))) {
        // ChangeValue: filling a field is not an edit by the user.
        field->ChangeValue(ToWx(text));
    }
}

void CLogDialog::CheckButton(int id, bool checked) {
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id)); radio != nullptr && checked) {
        radio->SetValue(true);
    }
}

bool CLogDialog::IsButtonChecked(int id) const {
    const auto* radio = dynamic_cast<const wxRadioButton*>(FindWindow(id));
    return radio != nullptr && radio->GetValue();
}

void CLogDialog::OnInitDialog(wxInitDialogEvent& event) {
    wxDialog::OnInitDialog(event);
    // The command line gives the dialog its initial state, also when it is empty: six empty
    // fields and the first button of each group checked.
    m_model.OnInitDialog(m_commandLine);
    if (wxWindow* first = FindWindow(kIdForumName)) {
        first->SetFocus();
    }
    if (!m_startupNotice.empty()) {
        // Once the dialog is shown, so that the message box stands over it.
        CallAfter([this] { m_model.ShowNotice(m_startupNotice); });
    }
}

void CLogDialog::OnSysCommand(int command, long /*argument*/) {
    if (IsAboutCommand(command)) {
        CAboutDlg about(this, m_codec);
        about.ShowModal();
    }
}

void CLogDialog::OnOK(wxCommandEvent& /*event*/) {
    // Not skipped: the dialog stays open with its values after the run.
    m_model.OnOK();
}

void CLogDialog::OnBrowseInput(wxCommandEvent& /*event*/) {
    m_model.OnBrowseInput();
}

void CLogDialog::OnBrowseOutput(wxCommandEvent& /*event*/) {
    m_model.OnBrowseOutput();
}

void CLogDialog::OnShortcutMenu(wxCommandEvent& /*event*/) {
    wxWindow* button = FindWindow(kIdShortcutMenu);
    if (button == nullptr) {
        return;
    }
    // The menu hangs below the button: its top-left corner at the button's bottom-left.
    const wxRect rect = button->GetScreenRect();
    m_model.OnShortcutMenu(ScreenPoint{rect.GetLeft(), rect.GetTop() + rect.GetHeight()});
}

void CLogDialog::OnHelpButton(wxCommandEvent& /*event*/) {
    m_model.OnHelpButton();
}

void CLogDialog::OnContextMenu(wxContextMenuEvent& event) {
    // The window manager's menu cannot take the about item, so the dialog's own context menu
    // carries it: on a right click on the dialog, or on Menu or Shift+F10 on any control but a
    // field, which keeps its own menu (cut, copy, paste).
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (source == nullptr || dynamic_cast<wxTextCtrl*>(source) != nullptr) {
        event.Skip();
        return;
    }
    wxPoint at = event.GetPosition();
    if (at == wxDefaultPosition) {  // opened from the keyboard: below the focused control
        const wxRect rect = source->GetScreenRect();
        at = wxPoint(rect.GetLeft(), rect.GetBottom());
    }
    const int command = m_model.ShowAboutMenu(ScreenPoint{at.x, at.y});
    if (command > 0) {
        OnSysCommand(command, 0);
    }
}

}  // namespace quorvan
