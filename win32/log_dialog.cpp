/*
 * Connects the dialog window to its model. The message map leads button clicks to handlers that
 * pass them on, and the model reaches the controls through the DialogControls functions at the
 * end. OnInitDialog has to run first: it gives m_ui and m_shell their owner window before the
 * model applies the command line. The about item, the minimized icon and the drag icon are handled
 * here without the model.
 */
#include "win32/log_dialog.h"

#include <string>

#include "dialog/dialog_templates.h"
#include "i18n/message_catalog.h"
#include "platform/win32/wide_text.h"
#include "win32/win_app.h"

namespace quorvan {

// Members are built in declaration order, so m_model, declared last, receives helpers that already
// exist. There is no window yet, hence the null owners.
CLogDialog::CLogDialog(CDialog* parent, std::string commandLine, std::string applicationName)
    : CDialog(kIdMainDialog, parent),
      m_icon(
          ::LoadIconW(CWinApplication::ResourceInstance(), MAKEINTRESOURCEW(kIdApplicationIcon))),
      m_commandLine(std::move(commandLine)),
      m_ui(nullptr, std::move(applicationName)),
      m_shell(nullptr),
      m_model(*this, m_shell, m_files, m_ui, m_codec, &m_shortcuts) {}

std::span<const CDialog::MapEntry> CLogDialog::GetMessageMap() const {
    // Static because the returned span only points at the array, which has to outlive the call.
    static const MapEntry kMap[] = {
        {WM_SYSCOMMAND, 0, 0, AsHandler(&CLogDialog::OnSysCommand)},
        {WM_PAINT, 0, 0, AsHandler(&CLogDialog::OnPaint)},
        {WM_QUERYDRAGICON, 0, 0, AsHandler(&CLogDialog::OnQueryDragIcon)},
        {WM_COMMAND, BN_CLICKED, kIdBrowseInput, AsHandler(&CLogDialog::OnBrowseInput)},
        {WM_COMMAND, BN_CLICKED, kIdBrowseOutput, AsHandler(&CLogDialog::OnBrowseOutput)},
        {WM_COMMAND, BN_CLICKED, kIdShortcutMenu, AsHandler(&CLogDialog::OnShortcutMenu)},
        {WM_COMMAND, BN_CLICKED, kIdHelp, AsHandler(&CLogDialog::OnHelpButton)},
    };
    return kMap;
}

BOOL CLogDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_ui.SetOwner(m_window);
    m_shell.SetOwner(m_window);

    if (const HMENU systemMenu = ::GetSystemMenu(m_window, FALSE); systemMenu != nullptr) {
        wchar_t text[256] = {};
        const int length =
            ::LoadStringW(CWinApplication::ResourceInstance(), kIdAboutItemText, text, 256);
        // A missing string gives 0; the separator is then left out too.
        if (length > 0) {
            ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            // The item in the user's language.
            const std::wstring shown = WideFromUtf8(Tr(Utf8FromWide(std::wstring(text))));
            ::AppendMenuW(systemMenu, MF_STRING, kAboutCommand, shown.c_str());
        }
    }
    ::SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    ::SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));

    // Also an empty command line: it gives the initial state, six empty fields and the first
    // button of each group checked.
    m_model.OnInitDialog(m_commandLine);
    return TRUE;
}

void CLogDialog::OnOK() {
    m_model.OnOK();
}

LRESULT CLogDialog::OnSysCommand(WPARAM command, LPARAM /*position*/) {
    if (IsAboutCommand(static_cast<int>(command & 0xFFFF))) {
        CAboutDlg about(this);
        about.DoModal();
        return 0;
    }
    // Move, size, close and the like take effect only in the default handling.
    return Default();
}

LRESULT CLogDialog::OnPaint(WPARAM, LPARAM) {
    // Decided before BeginPaint, which would clear the update region that the default painting
    // still needs.
    if (!::IsIconic(m_window)) {
        return Default();
    }
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_window, &paint);
    ::SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    ::GetClientRect(m_window, &client);
    // Centred, with an odd remainder rounded up: a 37-pixel client and a 32-pixel icon give (5 +
    // 1) / 2 = 3.
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(dc, x, y, m_icon);
    ::EndPaint(m_window, &paint);
    return 0;
}

LRESULT CLogDialog::OnQueryDragIcon(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(m_icon);
}

LRESULT CLogDialog::OnBrowseInput(WPARAM, LPARAM) {
    m_model.OnBrowseInput();
    return 0;
}

LRESULT CLogDialog::OnBrowseOutput(WPARAM, LPARAM) {
    m_model.OnBrowseOutput();
    return 0;
}

LRESULT CLogDialog::OnShortcutMenu(WPARAM, LPARAM) {
    RECT button{};
    ::GetWindowRect(::GetDlgItem(m_window, kIdShortcutMenu), &button);
    // GetWindowRect gives screen coordinates, so the menu's point is the button's lower left
    // corner without conversion.
    m_model.OnShortcutMenu(ScreenPoint{button.left, button.bottom});
    return 0;
}

LRESULT CLogDialog::OnHelpButton(WPARAM, LPARAM) {
    m_model.OnHelpButton();
    return 0;
}

std::string CLogDialog::GetItemText(int id, std::size_t bufferSize) const {
    // Without this exit, bufferSize - 1 would wrap to the largest size and nothing would be cut.
    if (bufferSize == 0) {
        return {};
    }
    std::string text = GetDlgItemText(id);
    // One byte is kept for a terminator: bufferSize 10 leaves 9, so five double-byte characters
    // are cut to four.
    text.resize(m_codec.FitNative(text, bufferSize - 1));
    return text;
}

void CLogDialog::SetItemText(int id, std::string_view text) {
    SetDlgItemText(id, text);
}

void CLogDialog::CheckButton(int id, bool checked) {
    ::CheckDlgButton(m_window, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool CLogDialog::IsButtonChecked(int id) const {
    // A control that is missing or in the indeterminate state counts as unchecked.
    return ::IsDlgButtonChecked(m_window, id) == BST_CHECKED;
}

}  // namespace quorvan
