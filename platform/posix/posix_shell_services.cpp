#include "platform/posix/posix_shell_services.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <vector>

namespace quorvan {

int CPosixShellServices::ShowPopupMenu(const std::vector<PopupMenuItem>& /*items*/,
                                       ScreenPoint /*topLeft*/) {
    return 0;
}

std::optional<std::string> CPosixShellServices::ChooseOpenFile(const OpenFileRequest& /*request*/) {
    return std::nullopt;
}

std::optional<std::string> CPosixShellServices::CurrentDirectory() {
    // A deep directory may exceed PATH_MAX; grow the buffer while getcwd says it is too small.
    std::vector<char> buffer(PATH_MAX);
    while (buffer.size() <= (std::size_t{1} << 20)) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            return std::string(buffer.data());
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

std::optional<std::string> CPosixShellServices::AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    std::optional<std::string> directory = CurrentDirectory();
    if (!directory) {
        return std::nullopt;
    }
    // Resolving ".." here would be wrong where a link stands before it: the system resolves the
    // joined path exactly as it resolved the relative one from this directory.
    if (directory->empty() || directory->back() != '/') {
        *directory += '/';
    }
    return *directory + path;
}

std::optional<std::string> CPosixShellServices::ProgramPath() {
    std::vector<char> buffer(PATH_MAX);
    while (buffer.size() <= (std::size_t{1} << 20)) {
        const ssize_t got = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (got < 0) {
            return std::nullopt;
        }
        // readlink does not say when it cut the path: a full buffer may be a cut one.
        if (static_cast<std::size_t>(got) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(got));
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

FileNameLimits CPosixShellServices::NameLimits() const {
    return FileNameLimits{NAME_MAX, PATH_MAX - 1};
}

}  // namespace quorvan
