#pragma once

#include <windows.h>

#include <string>

#include "platform/run_ui.h"

namespace quorvan {

// The RunUi of Windows: MessageBoxW owned by the main dialog, the wait cursor, and
// ShellExecuteW's "open" verb. A message without a caption of its own carries the
// application's name. Texts are UTF-8, shown from UTF-16.
class CWin32RunUi final : public RunUi {
  public:
    // `owner` owns every message box and is the parent of the shell call; it may be null.
    CWin32RunUi(HWND owner, std::string applicationName)
        : m_owner(owner), m_applicationName(std::move(applicationName)) {}

    // MessageBoxW with MessageBoxText, the request's buttons, icon and default button. A box closed
    // without a button (Esc, the close box) answers as RunUi says.
    MessageAnswer ShowMessage(const MessageRequest& request) override;
    // The hourglass, kept until EndWaitCursor; the cursor showing before is restored then.
    // Calls do not nest: a second Begin keeps the first saved cursor.
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // ShellExecuteW(owner, "open", path, no parameters, "", SW_SHOWNORMAL); the result is not
    // looked at.
    void OpenWithShell(const std::string& path) override;

    void SetOwner(HWND owner) { m_owner = owner; }

  private:
    HWND m_owner;
    std::string m_applicationName;
    HCURSOR m_savedCursor = nullptr;
    bool m_waiting = false;
};

// The MessageBoxW type of a request: MB_OK, MB_OKCANCEL or MB_YESNO, the icon, and
// MB_DEFBUTTON2 when the second button is the default.
UINT MessageBoxType(const MessageRequest& request);
// The answer for MessageBoxW's result: IDYES, IDNO, IDOK, IDCANCEL; anything else (a failed
// box) is the answer of a box closed without a button press.
MessageAnswer AnswerFor(MessageButtons buttons, int result);

}  // namespace quorvan
