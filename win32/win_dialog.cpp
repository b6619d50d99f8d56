/*
 * Connects dialog windows to CDialog objects and routes their messages. DoModal and Create pass
 * the object's address as the creation parameter; DialogProc stores it in the window at
 * WM_INITDIALOG and finds the object there for later messages. Dispatch then tries the subclass's
 * message map first, next OK and Cancel, and last the application's own commands. The m_modal flag
 * decides how a dialog is closed, so it is set before the window is made.
 */
#include "win32/win_dialog.h"

#include "i18n/message_catalog.h"
#include "platform/win32/wide_text.h"
#include "win32/win_app.h"

namespace quorvan {
namespace {

// Messages whose result a dialog procedure returns itself instead of through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            return true;
        default:
            return false;
    }
}

// Shows a window's text in the user's language, when the catalog holds it.
void TranslateWindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0) {
        return;
    }
    // One unit more than the length, for the terminator: a text of 5 units gets a buffer of 6, and
    // the resize below cuts it back to what was copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const std::string own = Utf8FromWide(text);
    const std::string shown = Tr(own);
    if (shown != own) {
        ::SetWindowTextW(window, WideFromUtf8(shown).c_str());
    }
}

BOOL CALLBACK TranslateChild(HWND child, LPARAM /*unused*/) {
    TranslateWindowText(child);
    // TRUE keeps the enumeration going; FALSE would stop it at this child.
    return TRUE;
}

}  // namespace

CDialog::CDialog(int templateId, CDialog* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog() {
    // DialogBoxParamW destroys a modal window itself. For a modeless one, messages sent during
    // DestroyWindow meet the base class's empty map, because the subclass part of the object is
    // already gone.
    if (m_window != nullptr && !m_modal) {
        ::DestroyWindow(m_window);
    }
}

INT_PTR CDialog::DoModal() {
    m_modal = true;
    const HWND parent = m_parent != nullptr ? m_parent->m_window : nullptr;
    const INT_PTR result =
        ::DialogBoxParamW(CWinApplication::ResourceInstance(), MAKEINTRESOURCEW(m_templateId),
                          parent, DialogProc, reinterpret_cast<LPARAM>(this));
    m_window = nullptr;
    m_modal = false;
    return result;
}

HWND CDialog::Create() {
    m_modal = false;
    const HWND parent = m_parent != nullptr ? m_parent->m_window : nullptr;
    // DialogProc fills in m_window during this call, when WM_INITDIALOG arrives.
    return ::CreateDialogParamW(CWinApplication::ResourceInstance(), MAKEINTRESOURCEW(m_templateId),
                                parent, DialogProc, reinterpret_cast<LPARAM>(this));
}

std::string CDialog::GetDlgItemText(int id) const {
    const HWND control = ::GetDlgItem(m_window, id);
    if (control == nullptr) {
        return {};
    }
    const int length = ::GetWindowTextLengthW(control);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return Utf8FromWide(text);
}

void CDialog::SetDlgItemText(int id, std::string_view text) {
    ::SetDlgItemTextW(m_window, id, WideFromUtf8(text).c_str());
}

BOOL CDialog::OnInitDialog() {
    // The same hook runs again from OnOK, with no argument to tell the two calls apart.
    DoDataExchange();
    return TRUE;
}

void CDialog::OnOK() {
    DoDataExchange();
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(INT_PTR result) {
    if (m_modal) {
        ::EndDialog(m_window, result);
    } else if (m_window != nullptr) {
        const HWND window = m_window;
        // Cleared before the window is destroyed, so DialogProc's check against m_window fails and
        // the messages sent by DestroyWindow reach no handler.
        m_window = nullptr;
        ::DestroyWindow(window);
    }
}

void CDialog::CenterWindow() {
    // Templates stand at (0, 0): a dialog opens centred over its owner, or on the screen's
    // work area when it has none.
    RECT area{};
    const HWND owner = ::GetWindow(m_window, GW_OWNER);
    if (owner == nullptr || !::IsWindowVisible(owner) || ::IsIconic(owner)) {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    } else {
        ::GetWindowRect(owner, &area);
    }
    RECT window{};
    ::GetWindowRect(m_window, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // An owner from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350. A dialog
    // wider than its owner can come out negative, which is raised to 0 below.
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    ::SetWindowPos(m_window, nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CDialog::Default() {
    // Dispatch reads this flag as soon as the handler returns, and then ignores the handler's
    // result.
    m_useDefault = true;
    return 0;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_window = window;
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    } else {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    }
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG, while the window holds no
    // object yet.
    if (dialog == nullptr || dialog->m_window != window) {
        return FALSE;
    }
    // The last message a window gets: both links are cut, so the object keeps no handle to a dead
    // window.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->m_window = nullptr;
        return FALSE;
    }
    return dialog->Dispatch(message, wParam, lParam);
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handled entirely here, so a map entry for WM_INITDIALOG would not run; subclasses override
    // OnInitDialog instead.
    if (message == WM_INITDIALOG) {
        // The template's texts (its Japanese) in the user's language, before any field is
        // filled.
        TranslateWindowText(m_window);
        ::EnumChildWindows(m_window, TranslateChild, 0);
        CenterWindow();
        return OnInitDialog();
    }
    const UINT code = HIWORD(wParam);
    const int id = LOWORD(wParam);
    for (const MapEntry& entry : GetMessageMap()) {
        // The code and the control's number count for WM_COMMAND alone. A wParam of 0x03000065
        // splits into code 0x0300 and id 101. The first matching entry wins.
        if (entry.message != message ||
            (message == WM_COMMAND && (entry.notifyCode != code || entry.id != id))) {
            continue;
        }
        m_useDefault = false;
        const LRESULT result = (this->*entry.handler)(wParam, lParam);
        if (m_useDefault) {
            // This ends the search as well: after Default(), neither OnOK, OnCancel nor the
            // application's map is tried.
            return FALSE;
        }
        if (ReturnsResultDirectly(message)) {
            return static_cast<INT_PTR>(result);
        }
        ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    // Reached only when no map entry matched, so a subclass can take over IDOK or IDCANCEL. Enter
    // and Esc also arrive with code 0, which equals BN_CLICKED.
    if (message == WM_COMMAND && code == BN_CLICKED) {
        if (id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
        // Commands no dialog handles go to the application's own map (help, say).
        if (CWinApplication* app = CWinApplication::Current(); app != nullptr) {
            return app->OnCommand(id) ? TRUE : FALSE;
        }
    }
    return FALSE;
}

}  // namespace quorvan
