#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvan::test {

// A Linux path of the build or source tree as the Windows side sees it, through Wine's drive
// Z: (the root of the Unix file system).
std::string WinePath(std::string_view unixPath);

// Texts of the Windows build are UTF-8, as the sources are: test data needs no conversion.
// UTF-16 (what the system's wide calls give) to UTF-8.
std::string ToUtf8(std::wstring_view wide);

// Files and folders by UTF-8 paths, through the system's wide calls, so the tests reach the same
// names under any ANSI code page.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, std::string_view bytes);
DWORD Attributes(const std::string& path);
bool MakeFolder(const std::string& path);
std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& path);
// The names of the files (not folders) in the folder `prefix` (ending in '\\'), sorted.
std::vector<std::string> FilesIn(const std::string& prefix);

// The text of a window, and of control `id` of a dialog, in UTF-8.
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);

// A new empty folder under the temporary folder, removed with its files; its name may carry
// a suffix (UTF-8). Path() ends in '\'.
class CTempFolder {
  public:
    explicit CTempFolder(std::string_view suffix = "");
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

// One message box (or other dialog) the test saw, and answered.
struct SeenBox {
    std::string caption;  // UTF-8
    std::string text;     // its static texts, joined by '\n'
    int answer = 0;
};

// Answers the modal dialogs that the thread opens while it lives: a timer looks for a dialog
// window (class "#32770") other than `exclude`, records it and presses the button that the
// first matching rule names. Rules are tried in order: a rule with an empty caption matches
// any dialog.
class CDialogAnswerer {
  public:
    struct Rule {
        std::string caption;
        int button;
    };
    CDialogAnswerer(HWND exclude, std::vector<Rule> rules);
    ~CDialogAnswerer();
    CDialogAnswerer(const CDialogAnswerer&) = delete;
    CDialogAnswerer& operator=(const CDialogAnswerer&) = delete;

    const std::vector<SeenBox>& Seen() const { return m_seen; }

  private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Poll();

    HWND m_exclude;
    std::vector<Rule> m_rules;
    std::vector<SeenBox> m_seen;
    std::vector<HWND> m_answered;
    UINT_PTR m_timer;
};

// Runs the thread's message loop for `milliseconds`, so windows paint.
void PumpMessages(DWORD milliseconds);

// Writes the screen's pixels under `window` as a PNG file. False if the capture failed.
bool SaveWindowPng(HWND window, const std::string& path);

}  // namespace quorvan::test
