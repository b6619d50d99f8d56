#include "platform/posix/posix_shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace quorvan {

bool PosixOpenWithShell(const std::string& path) {
    return PosixOpenWithShell(path, nullptr);
}

bool PosixOpenWithShell(const std::string& path, std::function<void(bool opened)> finished) {
#ifdef __APPLE__
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    // A path that begins with '-' would read as an option of the opener.
    const std::string argument = (!path.empty() && path[0] == '-') ? "./" + path : path;
    std::string program(opener);
    char* argv[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // Some openers stay until the application they start ends; reap the child on a thread of
    // its own so the caller never waits and no zombie stays behind.
    std::thread([child, finished = std::move(finished)] {
        int status = 0;
        pid_t reaped = -1;
        while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (finished) {
            finished(reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }).detach();
    return true;
}

}  // namespace quorvan
