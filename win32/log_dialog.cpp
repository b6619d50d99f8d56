#include "win32/log_dialog.h"

#include <shellapi.h>

#include <new>

#include "dialog/dialog_templates.h"
#include "convert/conversion_run.h"
#include "params/param_string.h"
#include "params/shortcut_commands.h"
#include "platform/win32/win32_folder_chooser.h"
#include "win32/win_app.h"

namespace quorvan {
namespace {

// Texts in CP932, the program's ANSI code page.
constexpr std::string_view kAllFiles =
    "\x82\xb7\x82\xd7\x82\xc4\x82\xcc\x83t\x83@\x83"
    "C\x83\x8b (*.*)";  // すべてのファイル (*.*)
constexpr std::string_view kInputTitle =
    "\x93\xfc\x97\xcd\x97p\x83"
    "e\x83L\x83X\x83g\x8c`\x8e\xae\x83\x8d\x83O\x83t\x83@\x83"
    "C\x83\x8b\x82\xcc\x8ew\x92\xe8";  // 入力用テキスト形式ログファイルの指定
constexpr std::string_view kOutputTitle =
    "\x8fo\x97\xcd\x90\xe6\x83t\x83H\x83\x8b\x83_\x82\xcc\x8ew\x92\xe8";  // 出力先フォルダの指定
constexpr const char* kHelpFile = "Quorvan.txt";
constexpr const wchar_t* kHelpFileWide = L"Quorvan.txt";

bool IsFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The help file beside the program, as the installer and the zip place it; empty when it is not
// there. The program's path is taken in UTF-16, so a folder name that the ANSI code page cannot
// spell, or one whose double-byte characters end in 0x5C, still leads to it.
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
    path.replace(slash + 1, std::wstring::npos, kHelpFileWide);
    return IsFile(::GetFileAttributesW(path.c_str())) ? path : std::wstring();
}

}  // namespace

void OpenHelpFile(HWND owner) {
    // A help file in the current directory comes first; a program started elsewhere, as from
    // the Start menu, opens its own copy.
    if (!IsFile(::GetFileAttributesA(kHelpFile))) {
        if (const std::wstring installed = HelpFileBesideProgram(); !installed.empty()) {
            static_cast<void>(::ShellExecuteW(owner, L"open", installed.c_str(), nullptr, nullptr,
                                              SW_SHOWNORMAL));
            return;
        }
    }
    static_cast<void>(::ShellExecuteA(owner, "open", kHelpFile, nullptr, "", SW_SHOWNORMAL));
}

CLogDialog::CLogDialog(CDialog* parent, std::string commandLine, std::string applicationName)
    : CDialog(kIdMainDialog, parent),
      m_hIcon(
          ::LoadIconA(CWinApplication::ResourceInstance(), MAKEINTRESOURCEA(kIdApplicationIcon))),
      m_commandLine(std::move(commandLine)),
      m_ui(nullptr, std::move(applicationName)),
      m_shell(nullptr) {}

std::span<const CDialog::MapEntry> CLogDialog::GetMessageMap() const {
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
    m_ui.SetOwner(m_hWnd);
    m_shell.SetOwner(m_hWnd);

    if (const HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE); systemMenu != nullptr) {
        char text[256] = {};
        const int length =
            ::LoadStringA(CWinApplication::ResourceInstance(), kIdAboutItemText, text, sizeof text);
        if (length > 0) {
            ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuA(systemMenu, MF_STRING, kAboutCommand, text);
        }
    }
    ::SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // Also an empty command line: it gives the initial state, six empty fields and the first
    // button of each group checked.
    ApplyParamString(*this, m_commandLine, m_codec);
    return TRUE;
}

void CLogDialog::OnOK() {
    const ConvertParams params = ReadConvertParams(*this, m_codec);
    // Every outcome has been shown to the user by the run.
    try {
        static_cast<void>(RunConversion(params, m_files, m_ui, m_codec));
    } catch (const std::bad_alloc&) {
        // The last line for a small allocation the run could not report itself. An engine built
        // without exceptions releases nothing as the failure passes, the wait cursor included
        // (restoring it twice is harmless).
        m_ui.EndWaitCursor();
        ShowOutOfMemory(m_ui, m_codec);
    }
}

LRESULT CLogDialog::OnSysCommand(WPARAM command, LPARAM /*position*/) {
    if (IsAboutCommand(static_cast<int>(command & 0xFFFF))) {
        CAboutDlg about(this);
        about.DoModal();
        return 0;
    }
    return Default();
}

LRESULT CLogDialog::OnPaint(WPARAM, LPARAM) {
    if (!::IsIconic(m_hWnd)) {
        return Default();
    }
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CLogDialog::OnQueryDragIcon(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(m_hIcon);
}

LRESULT CLogDialog::OnBrowseInput(WPARAM, LPARAM) {
    OpenFileRequest request;
    request.filterDescription = std::string(kAllFiles);
    request.filterPattern = "*.*";
    request.title = std::string(kInputTitle);
    request.flags =
        kOpenFileExplorer | kOpenFileMustExist | kOpenFileNoChangeDir | kOpenFileHideReadOnly;
    request.initialDirectory = ".";
    if (const std::optional<std::string> path = m_shell.ChooseOpenFile(request)) {
        SetDlgItemText(kIdLogPath, *path);
    }
    return 0;
}

LRESULT CLogDialog::OnBrowseOutput(WPARAM, LPARAM) {
    if (const std::optional<std::string> folder =
            BrowseForFolder(m_hWnd, std::string(kOutputTitle))) {
        SetDlgItemText(kIdOutputFolder, *folder);
    }
    return 0;
}

LRESULT CLogDialog::OnShortcutMenu(WPARAM, LPARAM) {
    RECT button{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, kIdShortcutMenu), &button);
    const ShortcutContext context{*this, m_shell, m_files, m_ui, m_codec, &m_shortcuts};
    quorvan::OnShortcutMenu(context, ScreenPoint{button.left, button.bottom});
    return 0;
}

LRESULT CLogDialog::OnHelpButton(WPARAM, LPARAM) {
    OpenHelpFile(m_hWnd);
    return 0;
}

std::string CLogDialog::GetItemText(int id, std::size_t bufferSize) const {
    if (bufferSize == 0) {
        return {};
    }
    std::string text = GetDlgItemText(id);
    text.resize(m_codec.FitNative(text, bufferSize - 1));
    return text;
}

void CLogDialog::SetItemText(int id, std::string_view text) {
    SetDlgItemText(id, text);
}

void CLogDialog::CheckButton(int id, bool checked) {
    ::CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool CLogDialog::IsButtonChecked(int id) const {
    return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

}  // namespace quorvan
