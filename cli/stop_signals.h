#pragma once

namespace quorvan {

// The command line's interrupts: SIGINT (Ctrl-C), SIGTERM and SIGHUP ask the run to stop at its
// next safe point instead of killing it between two writes. The state is the process's own, as
// signal dispositions are.

// Installs a handler for each of the three signals that is not ignored (a signal ignored at
// start, as nohup does with SIGHUP, stays ignored). The first signal caught is recorded; a second
// one ends the program as the signal does by default. No handler restarts an interrupted system
// call, so a read from the terminal returns. False if the system refused a handler.
bool InstallStopSignalHandlers();

// The number of the first stop signal caught since the handlers were installed, or 0.
int CaughtStopSignal();

// Waits until `fd` can be read (input, its end or an error waits there) or a stop signal is
// caught, whichever comes first; a signal that arrives just before the wait still ends it. True
// when `fd` can be read and no stop signal was caught; false too if the wait itself failed.
bool WaitForInputOrStop(int fd);

}  // namespace quorvan
