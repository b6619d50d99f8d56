#pragma once

#include <functional>
#include <string>

namespace quorvan {

// Has the desktop open `path` with its default application (xdg-open, or open on macOS),
// without a shell: the path is one argument, never parsed. Does not wait for the application;
// returns false only if the opener could not be started.
bool PosixOpenWithShell(const std::string& path);

// The same, and when the opener has ended, `finished` is called on a thread of its own with
// whether it ended successfully (an opener that finds no application, or whose application
// cannot start, ends with a failure). Not called when the opener could not be started.
bool PosixOpenWithShell(const std::string& path, std::function<void(bool opened)> finished);

// How an opener that was waited for a while ended.
enum class OpenerOutcome {
    kNotStarted,  // the opener could not be started (not installed, say)
    kFailed,      // it ended within the wait with a failure (no application for the file, say)
    kStarted,     // it ended well within the wait, or is still at work after it
};

// As PosixOpenWithShell, but waits up to `waitMilliseconds` for the opener to end, so that one
// that fails at once is told apart; `exitStatus` gets its exit status for kFailed.
OpenerOutcome PosixOpenWithShellAndWait(const std::string& path, int waitMilliseconds,
                                        int& exitStatus);

}  // namespace quorvan
