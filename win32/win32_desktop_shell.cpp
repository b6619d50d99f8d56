#include "win32/win32_desktop_shell.h"

#include <shellapi.h>

#include "i18n/message_catalog.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_folder_chooser.h"

namespace quorvan {
namespace {

// The help in the program's language: Japanese (CP932) or English (UTF-8 with a byte-order mark,
// readable whatever the ANSI code page).
const wchar_t* HelpFileName() {
    return CurrentLanguage() == "ja" ? L"Quorvan.txt" : L"Quorvan-en.txt";
}

bool IsFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The help file beside the program, as the installer and the zip place it; empty when it is not
// there.
std::wstring HelpFileBesideProgram() {
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) {
        return {};
    }
    path.resize(length);
    const std::size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) {
        return {};
    }
    path.replace(slash + 1, std::wstring::npos, HelpFileName());
    return IsFile(::GetFileAttributesW(path.c_str())) ? path : std::wstring();
}

}  // namespace

void OpenHelpFile(HWND owner) {
    // A help file in the current directory comes first; a program started elsewhere, as from
    // the Start menu, opens its own copy.
    if (!IsFile(::GetFileAttributesW(HelpFileName()))) {
        if (const std::wstring installed = HelpFileBesideProgram(); !installed.empty()) {
            static_cast<void>(::ShellExecuteW(owner, L"open", installed.c_str(), nullptr, nullptr,
                                              SW_SHOWNORMAL));
            return;
        }
    }
    static_cast<void>(::ShellExecuteW(owner, L"open", HelpFileName(), nullptr, L"", SW_SHOWNORMAL));
}

std::optional<std::string> CWin32DesktopShell::ChooseFolder(
    const std::string& title, const std::string& /*initialDirectory*/) {
    return BrowseForFolder(m_owner, title);
}

void CWin32DesktopShell::OpenDocument(const std::string& path) {
    static_cast<void>(::ShellExecuteW(m_owner, L"open", WideFromUtf8(path).c_str(), nullptr,
                                      nullptr, SW_SHOWNORMAL));
}

std::string CWin32DesktopShell::FolderForField(std::string folder) const {
    return FolderWithBackslash(std::move(folder));
}

void CWin32DesktopShell::OpenHelpFile(FileSystem& /*files*/) {
    quorvan::OpenHelpFile(m_owner);
}

}  // namespace quorvan
