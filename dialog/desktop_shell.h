#pragma once

#include <optional>
#include <string>

#include "platform/shell_services.h"

namespace quorvan {

// What the main dialog needs of the desktop: the shortcut commands' services, and besides them
// the folder chooser and opening a document with its default application. The dialog's own
// implementation shows the toolkit's choosers and menus; tests answer them instead.
class DesktopShell : public ShellServices {
  public:
    // Shows the folder chooser with `title`, opened at `initialDirectory`. Returns the chosen
    // folder's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                    const std::string& initialDirectory) = 0;
    // Has the desktop open `path` with its default application. The outcome is not reported.
    virtual void OpenDocument(const std::string& path) = 0;
};

}  // namespace quorvan
