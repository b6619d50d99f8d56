/*
 * Carries out message requests, the wait cursor and file opening through the Windows API.
 * ShowMessage translates the request's text, lets MessageBoxType turn its buttons, icon and
 * default into flags, and has AnswerFor map the box's result back to an answer. The two wait
 * cursor calls work as a pair, sharing the saved cursor and the waiting flag.
 */
#include "platform/win32/win32_run_ui.h"

#include <shellapi.h>

#include "i18n/message_catalog.h"
#include "platform/win32/wide_text.h"

namespace quorvan {

UINT MessageBoxType(const MessageRequest& request) {
    UINT type = MB_OK;
    switch (request.buttons) {
        case MessageButtons::kOk:
            type = MB_OK;
            break;
        case MessageButtons::kOkCancel:
            type = MB_OKCANCEL;
            break;
        case MessageButtons::kYesNo:
            type = MB_YESNO;
            break;
    }
    switch (request.icon) {
        case MessageIcon::kNone:
            break;
        case MessageIcon::kQuestion:
            type |= MB_ICONQUESTION;
            break;
        case MessageIcon::kInformation:
            type |= MB_ICONINFORMATION;
            break;
    }
    // Counts from 0: 0 adds no flag and leaves the first button as default, 1 picks the second, 2
    // and above the third.
    if (request.defaultButton == 1) {
        type |= MB_DEFBUTTON2;
    } else if (request.defaultButton >= 2) {
        type |= MB_DEFBUTTON3;
    }
    return type;
}

MessageAnswer AnswerFor(MessageButtons buttons, int result) {
    switch (result) {
        case IDYES:
            return MessageAnswer::kYes;
        case IDNO:
            return MessageAnswer::kNo;
        case IDOK:
            return MessageAnswer::kOk;
        case IDCANCEL:
            return buttons == MessageButtons::kOk ? MessageAnswer::kOk : MessageAnswer::kCancel;
        default:
            break;
    }
    // Reached with 0 when the box could not be shown: the refusing answer is taken where the
    // buttons have one, so a failure does not count as consent.
    switch (buttons) {
        case MessageButtons::kOkCancel:
            return MessageAnswer::kCancel;
        case MessageButtons::kYesNo:
            return MessageAnswer::kNo;
        case MessageButtons::kOk:
            break;
    }
    return MessageAnswer::kOk;
}

MessageAnswer CWin32RunUi::ShowMessage(const MessageRequest& request) {
    // The box's words in the user's language; the detail (a path and the system's reason) as it
    // is.
    const std::string caption = request.caption.empty() ? m_applicationName : Tr(request.caption);
    MessageRequest shown = request;
    shown.text = Tr(request.text);
    const int result = ::MessageBoxW(m_owner, WideFromUtf8(MessageBoxText(shown)).c_str(),
                                     WideFromUtf8(caption).c_str(), MessageBoxType(request));
    return AnswerFor(request.buttons, result);
}

void CWin32RunUi::BeginWaitCursor() {
    HCURSOR wait = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));  // IDC_WAIT
    // Only the first call saves the cursor; a repeated one would save the hourglass itself, and
    // EndWaitCursor would then restore that.
    if (!m_waiting) {
        m_savedCursor = ::SetCursor(wait);
        m_waiting = true;
    } else {
        ::SetCursor(wait);
    }
}

void CWin32RunUi::EndWaitCursor() {
    // With no wait under way there is no saved cursor, and setting a null one would remove the
    // cursor from the screen.
    if (m_waiting) {
        ::SetCursor(m_savedCursor);
        m_waiting = false;
        m_savedCursor = nullptr;
    }
}

void CWin32RunUi::OpenWithShell(const std::string& path) {
    static_cast<void>(
        ::ShellExecuteW(m_owner, L"open", WideFromUtf8(path).c_str(), nullptr, L"", SW_SHOWNORMAL));
}

}  // namespace quorvan
