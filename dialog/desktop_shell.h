#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/shell_services.h"

namespace quorvan {

// What the main dialog needs of the desktop: the shortcut commands' services, and besides them
// the folder chooser, opening a document with its default application, and the few conventions
// in which the desktops differ. The defaults are those of a POSIX desktop; the Windows dialog
// overrides them. Each dialog's own implementation shows its toolkit's choosers and menus; tests
// answer them instead.
class DesktopShell : public ShellServices {
  public:
    // Shows the folder chooser with `title`, opened at `initialDirectory`. Returns the chosen
    // folder's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                    const std::string& initialDirectory) = 0;
    // Has the desktop open `path` with its default application. The outcome is not reported.
    virtual void OpenDocument(const std::string& path) = 0;

    // The open-file chooser's pattern that matches every file.
    virtual std::string_view AllFilesPattern() const;
    // A chosen folder as the output field takes it, ending in the platform's separator.
    virtual std::string FolderForField(std::string folder) const;
    // Opens the help file with the desktop's default application (FindHelpFile's, by default).
    // A missing help file is not reported.
    virtual void OpenHelpFile(FileSystem& files);
};

}  // namespace quorvan
