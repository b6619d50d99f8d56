#pragma once

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_shell.h"

namespace quorvan::testing {

// Runs the toolkit's events until `done` holds or `limitMs` has passed (a guard against a hang,
// not a measure of speed). Returns done().
bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000);

// Runs the events for a while, so that windows get mapped and painted.
void Settle(int ms = 200);

// Shows `dialog` modally and runs `script` inside its modal loop once it is on screen. If the
// dialog is still open when the script returns, it is ended with kScriptEnded. Returns what
// ShowModal returned.
inline constexpr int kScriptEnded = 9999;
int RunModal(wxDialog& dialog, const std::function<void()>& script);

// A message box as the hook saw it, all texts in UTF-8.
struct SeenMessage {
    std::string text;
    std::string caption;
    long style = 0;
    std::string yesLabel, noLabel, okLabel, cancelLabel;
};

// Answers every modal dialog but the main dialog under test without showing it: a message box with
// the next answer of `answers` (wxID_OK when they run out), any other dialog with `otherAnswer`,
// after `onOther` has looked at it.
class CModalAnswers : public wxModalDialogHook {
  public:
    CModalAnswers() { Register(); }
    ~CModalAnswers() override { Unregister(); }
    int Enter(wxDialog* dialog) override;

    std::vector<int> answers;
    std::vector<SeenMessage> messages;
    std::vector<wxDialog*> others;  // valid only while shown
    int otherAnswer = wxID_OK;
    std::function<void(wxDialog&)> onOther;  // runs before otherAnswer is returned
};

// The desktop's services answered from fields, recording what was asked.
class CFakeDesktopShell : public DesktopShell {
  public:
    int ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) override {
        menus.push_back(items);
        menuPoints.push_back(topLeft);
        return menuAnswer;
    }
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override {
        fileRequests.push_back(request);
        return chosenFile;
    }
    std::optional<std::string> CurrentDirectory() override { return currentDirectory; }
    std::optional<std::string> ProgramPath() override { return programPath; }
    FileNameLimits NameLimits() const override { return {255, 4095}; }
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialDirectory) override {
        folderTitles.push_back(title);
        folderStarts.push_back(initialDirectory);
        return chosenFolder;
    }
    void OpenDocument(const std::string& path) override { opened.push_back(path); }

    int menuAnswer = 0;
    std::optional<std::string> chosenFile;
    std::optional<std::string> chosenFolder;
    std::optional<std::string> currentDirectory = std::string("/home/user");
    std::optional<std::string> programPath = std::string("/usr/bin/Quorvan");

    std::vector<std::vector<PopupMenuItem>> menus;
    std::vector<ScreenPoint> menuPoints;
    std::vector<OpenFileRequest> fileRequests;
    std::vector<std::string> folderTitles;
    std::vector<std::string> folderStarts;
    std::vector<std::string> opened;
};

// Mouse and keyboard through the X server, as a user gives them.
void ClickAt(const wxPoint& screenPoint, int button = wxMOUSE_BTN_LEFT);
void ClickOn(wxWindow& window);
// A key with modifiers (wxMOD_ALT, wxMOD_SHIFT), pressed and released.
void PressKey(int keyCode, int modifiers = wxMOD_NONE);

// Writes a PNG of `window` as it is on screen to `path` (folders are created).
bool SaveScreenshot(wxWindow& window, const std::filesystem::path& path);

}  // namespace quorvan::testing
