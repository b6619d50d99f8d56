/*
 * Runs the program as one modal dialog living on InitInstance's stack, and hands that dialog's
 * window to the help file opener.
 */
#include "win32/log_app.h"

#include <commctrl.h>

#include "win32/log_dialog.h"

namespace quorvan {

std::span<const CWinApplication::MapEntry> CLogApp::GetMessageMap() const {
    static const MapEntry kMap[] = {
        {kIdHelpCommand, static_cast<Handler>(&CLogApp::OnHelp)},
    };
    return kMap;
}

BOOL CLogApp::InitInstance() {
    // The system's own look for dialogs and controls.
    ::InitCommonControls();
    CLogDialog dialog(nullptr, m_commandLine, ApplicationName());
    m_mainWindow = &dialog;
    dialog.DoModal();
    // The dialog dies on return, so the pointer is cleared first.
    m_mainWindow = nullptr;
    return FALSE;
}

void CLogApp::OnHelp() {
    OpenHelpFile(m_mainWindow != nullptr ? m_mainWindow->WindowHandle() : nullptr);
}

}  // namespace quorvan
