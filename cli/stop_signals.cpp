#include "cli/stop_signals.h"

#include <sys/select.h>

#include <cerrno>
#include <csignal>

namespace quorvan {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_caught = 0;

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStopSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Only async-signal-safe calls: the flag, sigaction and raise.
void OnStopSignal(int signal) {
    if (g_caught == 0) {
        g_caught = signal;
        return;
    }
    // The user asked twice: end now. The signal is blocked while this handler runs, so it is
    // delivered with its default action as soon as the handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

}  // namespace

bool InstallStopSignalHandlers() {
    bool installed = true;
    for (const int signal : kStopSignals) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0) {
            installed = false;
            continue;
        }
        if (previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        // One handler at a time; no SA_RESTART, so a blocking read returns with EINTR.
        action.sa_mask = StopSignalSet();
        action.sa_flags = 0;
        if (sigaction(signal, &action, nullptr) != 0) {
            installed = false;
        }
    }
    return installed;
}

int CaughtStopSignal() {
    return g_caught;
}

bool WaitForInputOrStop(int fd) {
    if (fd < 0 || fd >= FD_SETSIZE) {
        return g_caught == 0;  // cannot be waited for: the read itself will tell
    }
    // The stop signals are blocked from the check of the flag until pselect unblocks them
    // atomically, so one that comes in between still ends the wait instead of being missed.
    const sigset_t stops = StopSignalSet();
    sigset_t previous;
    if (sigprocmask(SIG_BLOCK, &stops, &previous) != 0) {
        return g_caught == 0;
    }
    int ready = 0;
    while (g_caught == 0) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        ready = pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &previous);
        if (ready >= 0 || errno != EINTR) {
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return ready > 0 && g_caught == 0;
}

}  // namespace quorvan
