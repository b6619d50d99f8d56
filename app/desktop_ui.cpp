#include "app/desktop_ui.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <string_view>

#include "app/wx_text.h"
#include "dialog/log_dialog.h"
#include "i18n/message_catalog.h"
#include "platform/posix/posix_shell.h"

namespace quorvan {

namespace {

// The buttons' labels as the Japanese desktop shows them (CP932).
constexpr std::string_view kYesLabel = "\x82\xcd\x82\xa2(&Y)";                   // はい(&Y)
constexpr std::string_view kNoLabel = "\x82\xa2\x82\xa2\x82\xa6(&N)";            // いいえ(&N)
constexpr std::string_view kCancelLabel = "\x83L\x83\x83\x83\x93\x83Z\x83\x8b";  // キャンセル
constexpr std::string_view kOkLabel = "OK";

long MessageStyle(const MessageRequest& request) {
    long style = wxCENTRE;
    const bool secondIsDefault = request.defaultButton == 1;
    switch (request.buttons) {
        case MessageButtons::kOk:
            style |= wxOK;
            break;
        case MessageButtons::kOkCancel:
            style |= wxOK | wxCANCEL | (secondIsDefault ? wxCANCEL_DEFAULT : wxOK_DEFAULT);
            break;
        case MessageButtons::kYesNo:
            style |= wxYES_NO | (secondIsDefault ? wxNO_DEFAULT : wxYES_DEFAULT);
            break;
    }
    switch (request.icon) {
        case MessageIcon::kNone:
            style |= wxICON_NONE;
            break;
        case MessageIcon::kQuestion:
            style |= wxICON_QUESTION;
            break;
        case MessageIcon::kInformation:
            style |= wxICON_INFORMATION;
            break;
    }
    return style;
}

// A box closed without a button press counts as the negative answer.
MessageAnswer AnswerOf(MessageButtons buttons, int result) {
    switch (buttons) {
        case MessageButtons::kOk:
            return MessageAnswer::kOk;
        case MessageButtons::kOkCancel:
            return result == wxID_OK ? MessageAnswer::kOk : MessageAnswer::kCancel;
        case MessageButtons::kYesNo:
            return result == wxID_YES ? MessageAnswer::kYes : MessageAnswer::kNo;
    }
    return MessageAnswer::kCancel;
}

}  // namespace

MessageAnswer CWxRunUi::ShowMessage(const MessageRequest& request) {
    const wxString caption =
        request.caption.empty() ? wxTheApp->GetAppName() : ToWx(Tr(request.caption));
    // The box's words in the user's language; the detail (a path and the system's reason) as it
    // is.
    MessageRequest shown = request;
    shown.text = Tr(request.text);
    wxMessageDialog box(&m_owner, ToWx(MessageBoxText(shown)), caption, MessageStyle(request));
    const wxString ok = ToWx(Tr(m_codec.ToNative(kOkLabel)));
    const wxString cancel = ToWx(Tr(m_codec.ToNative(kCancelLabel)));
    switch (request.buttons) {
        case MessageButtons::kOk:
            box.SetOKLabel(ok);
            break;
        case MessageButtons::kOkCancel:
            box.SetOKCancelLabels(ok, cancel);
            break;
        case MessageButtons::kYesNo:
            box.SetYesNoLabels(ToWx(Tr(m_codec.ToNative(kYesLabel))),
                               ToWx(Tr(m_codec.ToNative(kNoLabel))));
            break;
    }
    return AnswerOf(request.buttons, box.ShowModal());
}

void CWxRunUi::BeginWaitCursor() {
    wxBeginBusyCursor();
}

void CWxRunUi::EndWaitCursor() {
    // The dialog's last line for a failed allocation ends the cursor once more, after a run
    // that may have ended it already: the toolkit's count must not go below zero.
    if (wxIsBusy()) {
        wxEndBusyCursor();
    }
}

void CWxRunUi::OpenWithShell(const std::string& path) {
    // The path is one argument of the opener, never parsed by a shell.
    static_cast<void>(PosixOpenWithShell(path));
}

int CWxDesktopShell::ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) {
    wxMenu menu;
    for (const PopupMenuItem& item : items) {
        if (item.command == 0) {
            menu.AppendSeparator();
        } else {
            menu.Append(item.command, ToWx(item.text));
        }
    }
    const wxPoint at = m_owner.ScreenToClient(wxPoint(topLeft.x, topLeft.y));
    return m_owner.GetPopupMenuSelectionFromUser(menu, at);
}

std::optional<std::string> CWxDesktopShell::ChooseOpenFile(const OpenFileRequest& request) {
    long style = wxFD_OPEN;
    if ((request.flags & kOpenFileMustExist) != 0) {
        style |= wxFD_FILE_MUST_EXIST;
    }
    // Without wxFD_CHANGE_DIR the chooser leaves the current directory as it was; it returns
    // the chosen file itself, never the target of a link.
    const wxString wildcard = ToWx(request.filterDescription) + "|" + ToWx(request.filterPattern);
    const wxString start =
        request.initialDirectory == "." ? wxGetCwd() : ToWx(request.initialDirectory);
    wxFileDialog chooser(&m_owner, ToWx(request.title), start, wxString(), wildcard, style);
    chooser.SetFilterIndex(0);
    if (chooser.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return FromWx(chooser.GetPath());
}

std::optional<std::string> CWxDesktopShell::ChooseFolder(const std::string& title,
                                                         const std::string& initialDirectory) {
    wxDirDialog chooser(&m_owner, ToWx(title), ToWx(initialDirectory),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return FromWx(chooser.GetPath());
}

void CWxDesktopShell::OpenDocument(const std::string& path) {
    static_cast<void>(PosixOpenWithShell(path));
}

void CWxDesktopShell::OpenHelpFile(FileSystem& files) {
    const std::optional<std::string> path = FindHelpFile(*this, files);
    if (!path) {
        wxMessageBox(wxString::FromUTF8(Tr("ヘルプファイル（Quorvan.txt）が見つかりません。")),
                     wxTheApp->GetAppName(), wxOK | wxICON_INFORMATION, &m_owner);
        return;
    }
    // The opener's end is told on a thread of its own; the window is shown on the toolkit's.
    const std::string& help = *path;
    const bool started = PosixOpenWithShell(help, [help](bool opened) {
        if (!opened && wxTheApp != nullptr) {
            wxTheApp->CallAfter([help] { ShowTextFile(wxTheApp->GetTopWindow(), help); });
        }
    });
    if (!started) {
        ShowTextFile(&m_owner, help);
    }
}

void ShowTextFile(wxWindow* owner, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        const std::string reason = std::strerror(errno);
        wxMessageBox(wxString::FromUTF8(Tr("ヘルプを表示できません。") + std::string("\n") + path +
                                        ": " + reason),
                     wxTheApp->GetAppName(), wxOK | wxICON_INFORMATION, owner);
        return;
    }
    wxDialog viewer(owner, wxID_ANY, wxString::FromUTF8(path), wxDefaultPosition, wxSize(720, 560),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* view = new wxTextCtrl(&viewer, wxID_ANY, wxString::FromUTF8(text), wxDefaultPosition,
                                wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    sizer->Add(view, 1, wxEXPAND | wxALL, 8);
    sizer->Add(viewer.CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    viewer.SetSizer(sizer);
    viewer.ShowModal();
}

}  // namespace quorvan
