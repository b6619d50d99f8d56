#include "win32/win_app.h"

#include "dialog/log_app.h"

namespace quorvan {
namespace {

CWinApplication* g_application = nullptr;

}  // namespace

CWinApplication::CWinApplication() {
    g_application = this;
}

CWinApplication::~CWinApplication() {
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
    return ::GetModuleHandleA(nullptr);
}

int CWinApplication::Run(HINSTANCE instance, const char* commandLine) {
    m_instance = instance;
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
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return "Quorvan";
    }
    return quorvan::ApplicationName(std::string_view(path, length));
}

}  // namespace quorvan
