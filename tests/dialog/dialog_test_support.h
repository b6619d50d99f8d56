/*
 * A test sets the answer fields, runs the dialog code against this shell, then reads the vectors
 * to see what was requested. An answer holds for repeated calls until the test changes its field,
 * and records are appended in call order. Directory, path and limit queries leave no record.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialog/desktop_shell.h"
#include "platform/fake/fake_shell_services.h"

// What the dialog's tests share, without a toolkit: the desktop answered from fields. The
// temporary folders are those of tests/support/.
namespace quorvan::testing {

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
    std::optional<std::string> AbsolutePath(const std::string& path) override {
        // Passes on the same field that CurrentDirectory returns, so both answers start from one
        // directory.
        return FakeAbsolutePath(path, currentDirectory);
    }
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
    // Both choosers return no value unless a test sets these first.
    std::optional<std::string> chosenFile;
    std::optional<std::string> chosenFolder;
    std::optional<std::string> currentDirectory = std::string("/home/user");
    std::optional<std::string> programPath = std::string("/usr/bin/Quorvan");

    // Entry i of menus and of menuPoints comes from the same ShowPopupMenu call; folderTitles and
    // folderStarts pair up likewise for ChooseFolder.
    std::vector<std::vector<PopupMenuItem>> menus;
    std::vector<ScreenPoint> menuPoints;
    std::vector<OpenFileRequest> fileRequests;
    std::vector<std::string> folderTitles;
    std::vector<std::string> folderStarts;
    std::vector<std::string> opened;
};

}  // namespace quorvan::testing
