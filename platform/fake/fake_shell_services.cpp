#include "platform/fake/fake_shell_services.h"

namespace quorvan {

int CFakeShellServices::ShowPopupMenu(const std::vector<PopupMenuItem>& items,
                                      ScreenPoint topLeft) {
    menusShown.push_back(items);
    menuPoints.push_back(topLeft);
    return menuAnswer;
}

std::optional<std::string> CFakeShellServices::ChooseOpenFile(const OpenFileRequest& request) {
    choosersShown.push_back(request);
    return chosenFile;
}

std::optional<std::string> CFakeShellServices::AbsolutePath(const std::string& path) {
    return FakeAbsolutePath(path, currentDirectory);
}

std::optional<std::string> FakeAbsolutePath(const std::string& path,
                                            const std::optional<std::string>& currentDirectory) {
    const bool windowsFull =
        (path.size() >= 3 && path[1] == ':' && path[2] == '\\') || path.rfind("\\\\", 0) == 0;
    if (path.empty() || path.front() == '/' || windowsFull) {
        return path;
    }
    if (!currentDirectory) {
        return std::nullopt;
    }
    const bool endsInSlash = !currentDirectory->empty() && currentDirectory->back() == '/';
    return *currentDirectory + (endsInSlash ? "" : "/") + path;
}

}  // namespace quorvan
