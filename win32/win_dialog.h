#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

namespace quorvan {

// A dialog built from a template resource, with its messages dispatched through a message-map
// table: the small part of a window framework the program's two dialogs need. Subclasses list
// their handlers in GetMessageMap; OK and Cancel (commands 1 and 2) reach OnOK and OnCancel.
class CDialog {
  public:
    // A handler gets the message's two arguments and returns its result; it calls Default()
    // to leave the message to the system's own dialog handling instead.
    using Handler = LRESULT (CDialog::*)(WPARAM, LPARAM);

    // One row of a message map: `message`, and for WM_COMMAND the notification code and the
    // control's number; `handler` runs when they match.
    struct MapEntry {
        UINT message;
        UINT notifyCode;
        int id;
        Handler handler;
    };

    // The dialog of template `templateId` in the program's resources, owned by `parent` (null
    // for none). The window is made by DoModal or Create.
    CDialog(int templateId, CDialog* parent);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog modally; returns the result given to EndDialog (IDOK or IDCANCEL), or -1
    // if the dialog could not be made.
    INT_PTR DoModal();
    // Makes the dialog without a modal loop of its own (for tests, which drive it with
    // messages); it is destroyed by EndDialog or with this object. Null on failure.
    HWND Create();

    HWND WindowHandle() const { return m_window; }

    // The controls by number, their texts in UTF-8 (the windows are Unicode windows, so any
    // character shows and comes back whatever the ANSI code page). GetDlgItemText reads the
    // whole text.
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, std::string_view text);

  protected:
    virtual std::span<const MapEntry> GetMessageMap() const { return {}; }
    // No control is bound to a member: values are read and written by control number.
    virtual void DoDataExchange() {}
    // Called once the controls exist; true gives the focus to the first tab stop.
    virtual BOOL OnInitDialog();
    // Button 1 (or Enter): ends the dialog with IDOK.
    virtual void OnOK();
    // Button 2, Esc or the close box: ends the dialog with IDCANCEL.
    virtual void OnCancel();

    // Ends a modal dialog with `result`, or destroys a modeless one.
    void EndDialog(INT_PTR result);
    // Inside a handler: lets the system's dialog handling process the message. Returns 0.
    LRESULT Default();

    HWND m_window = nullptr;

  private:
    void CenterWindow();
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    int m_templateId;
    CDialog* m_parent;
    bool m_modal = false;
    bool m_useDefault = false;
};

// Turns a subclass's member handler into a map entry's handler.
template <typename Dialog>
constexpr CDialog::Handler AsHandler(LRESULT (Dialog::*handler)(WPARAM, LPARAM)) {
    return static_cast<CDialog::Handler>(handler);
}

}  // namespace quorvan
