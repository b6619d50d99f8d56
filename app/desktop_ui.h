#pragma once

#include <wx/window.h>

#include <optional>
#include <string>
#include <vector>

#include "dialog/desktop_shell.h"
#include "platform/posix/posix_shell_services.h"
#include "platform/run_ui.h"
#include "platform/text_codec.h"

namespace quorvan {

// The run's user interface on the desktop: message boxes owned by `owner`, with Japanese
// button labels, the toolkit's busy cursor, and the desktop's default application. A box
// without a caption of its own carries the application's name.
class CWxRunUi : public RunUi {
  public:
    CWxRunUi(wxWindow& owner, const TextCodec& codec) : m_owner(owner), m_codec(codec) {}

    MessageAnswer ShowMessage(const MessageRequest& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void OpenWithShell(const std::string& path) override;

  private:
    wxWindow& m_owner;
    const TextCodec& m_codec;
};

// The desktop's services through the toolkit: pop-up menus and choosers owned by `owner`; the
// current directory, the program's path and the name limits as the system gives them.
class CWxDesktopShell : public DesktopShell {
  public:
    explicit CWxDesktopShell(wxWindow& owner) : m_owner(owner) {}

    // `topLeft` is in screen coordinates. A dismissed menu answers 0 or less.
    int ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint topLeft) override;
    // The chooser never changes the process's current directory.
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
    std::optional<std::string> CurrentDirectory() override { return m_system.CurrentDirectory(); }
    std::optional<std::string> AbsolutePath(const std::string& path) override {
        return m_system.AbsolutePath(path);
    }
    std::optional<std::string> ProgramPath() override { return m_system.ProgramPath(); }
    FileNameLimits NameLimits() const override { return m_system.NameLimits(); }
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialDirectory) override;
    void OpenDocument(const std::string& path) override;
    // FindHelpFile's file with the desktop's default application; when none can show it (the
    // opener fails: no application, or one that needs a terminal the session lacks), in the
    // program's own viewer. Says so when there is no help file, or it cannot be read.
    void OpenHelpFile(FileSystem& files) override;

  private:
    wxWindow& m_owner;
    CPosixShellServices m_system;
};

// Shows the text file `path` (UTF-8) in a read-only window of its own, owned by `owner`; says
// so, with the path and the reason, when it cannot be read.
void ShowTextFile(wxWindow* owner, const std::string& path);

}  // namespace quorvan
