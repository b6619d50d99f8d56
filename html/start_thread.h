#pragma once

#include <thread>
#include <utility>

#if defined(__cpp_exceptions)
#include <system_error>
#endif

namespace quorvan {

// Starts `work` on a thread of its own, held in `thread`. False, with `thread` left empty, when
// the system has no thread to give: the caller then does the work itself. (Built without
// exceptions, a system without a thread to give ends the program.)
template <typename Work>
bool StartThread(std::thread& thread, Work&& work) {
#if defined(__cpp_exceptions)
    try {
        thread = std::thread(std::forward<Work>(work));
    } catch (const std::system_error&) {
        return false;
    }
#else
    thread = std::thread(std::forward<Work>(work));
#endif
    return true;
}

// Runs `helperWork` on a thread of its own, where the system gives one, beside `ownWork` on the
// calling thread, and returns when both are done. The two share the work between them, each
// taking what the other has not: `ownWork` alone must be able to do all of it.
template <typename HelperWork, typename OwnWork>
void WorkOnTwoThreads(HelperWork&& helperWork, OwnWork&& ownWork) {
    std::thread helper;
    const bool helped = StartThread(helper, std::forward<HelperWork>(helperWork));
    std::forward<OwnWork>(ownWork)();
    if (helped) {
        helper.join();
    }
}

}  // namespace quorvan
