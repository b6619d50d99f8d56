#pragma once

#include <string>

namespace quorvan {

// Has the desktop open `path` with its default application (xdg-open, or open on macOS),
// without a shell: the path is one argument, never parsed. Does not wait for the application;
// returns false only if the opener could not be started.
bool PosixOpenWithShell(const std::string& path);

}  // namespace quorvan
