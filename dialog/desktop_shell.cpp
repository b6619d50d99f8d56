#include "dialog/desktop_shell.h"

#include "dialog/log_dialog.h"

namespace quorvan {

std::string_view DesktopShell::AllFilesPattern() const {
    // "*.*" matches every file on Windows, but only names with a dot here: a log named without
    // an extension must be selectable too.
    return "*";
}

std::string DesktopShell::FolderForField(std::string folder) const {
    return FolderWithSeparator(std::move(folder));
}

void DesktopShell::OpenHelpFile(FileSystem& files) {
    OpenHelp(*this, files);
}

}  // namespace quorvan
