#include "platform/posix/posix_shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace quorvan {

namespace {

// Starts the opener for `path`; false if it could not be started.
bool StartOpener(const std::string& path, pid_t& child) {
#ifdef __APPLE__
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    // A path that begins with '-' would read as an option of the opener.
    const std::string argument = (!path.empty() && path[0] == '-') ? "./" + path : path;
    std::string program(opener);
    char* argv[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
    return posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) == 0;
}

// Some openers stay until the application they start ends; the child is reaped on a thread of
// its own so the caller never waits and no zombie stays behind.
void ReapLater(pid_t child, std::function<void(bool opened)> finished) {
    std::thread([child, finished = std::move(finished)] {
        int status = 0;
        pid_t reaped = -1;
        while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (finished) {
            finished(reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }).detach();
}

}  // namespace

bool PosixOpenWithShell(const std::string& path) {
    return PosixOpenWithShell(path, nullptr);
}

bool PosixOpenWithShell(const std::string& path, std::function<void(bool opened)> finished) {
    pid_t child = 0;
    if (!StartOpener(path, child)) {
        return false;
    }
    ReapLater(child, std::move(finished));
    return true;
}

OpenerOutcome PosixOpenWithShellAndWait(const std::string& path, int waitMilliseconds,
                                        int& exitStatus) {
    pid_t child = 0;
    if (!StartOpener(path, child)) {
        return OpenerOutcome::kNotStarted;
    }
    constexpr int kStepMilliseconds = 20;
    for (int waited = 0; waited < waitMilliseconds; waited += kStepMilliseconds) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                return OpenerOutcome::kStarted;
            }
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return OpenerOutcome::kFailed;
        }
        if (ended < 0 && errno != EINTR) {
            return OpenerOutcome::kStarted;  // not ours to wait for any more
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMilliseconds));
    }
    ReapLater(child, nullptr);
    return OpenerOutcome::kStarted;
}

}  // namespace quorvan
