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

}  // namespace quorvan
