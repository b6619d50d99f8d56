/*
 * Keeps one process-wide pointer to the application object, set by the constructor, through which
 * the dialogs reach the resource module and the command map. Run stores the instance and the
 * command line before it calls InitInstance, which can therefore use both.
 */
#include "win32/win_app.h"

#include "dialog/log_app.h"
#include "platform/win32/wide_text.h"

namespace quorvan {
namespace {

CWinApplication* g_application = nullptr;

}  // namespace

CWinApplication::CWinApplication() {
    g_application = this;
}

CWinApplication::~CWinApplication() {
    // An object displaced by a later one leaves the pointer alone.
    if (g_application == this) {
        g_application = nullptr;
    }
}

CWinApplication* CWinApplication::Current() {
    return g_application;
}

HINSTANCE CWinApplication::ResourceInstance() {
    if (g_application != nullptr && g_application->m_instance != nullptr) {
        return g_application->m_instance;
    }
    return ::GetModuleHandleW(nullptr);
}

int CWinApplication::Run(HINSTANCE instance, const char* commandLine) {
    m_instance = instance;
    // Only the pointer is kept, so the caller's text must outlive its use here.
    m_commandLine = commandLine != nullptr ? commandLine : "";
    static_cast<void>(InitInstance());
    return 0;
}

bool CWinApplication::OnCommand(int command) {
    for (const MapEntry& entry : GetMessageMap()) {
        if (entry.command == command) {
            (this->*entry.handler)();
            return true;
        }
    }
    return false;
}

std::string CWinApplication::ApplicationName() const {
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A length equal to the buffer's size means a truncated path.
    if (length == 0 || length >= path.size()) {
        return "Quorvan";
    }
    path.resize(length);
    return quorvan::ApplicationName(Utf8FromWide(path));
}

}  // namespace quorvan
