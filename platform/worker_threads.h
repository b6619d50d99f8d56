#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#if defined(__cpp_exceptions)
#include <system_error>
#endif

#include "platform/pass_status.h"

namespace quorvan {

// The one way the engine starts an OS thread, and what the passes that share their work between
// two of them use to do it: a counter that hands out the work and the record of the first failure.

// Starts `work` on a thread of its own, held in `thread`. False, with `thread` left empty, when
// the system has no thread to give: the caller then does the work itself. (Built without
// exceptions, a system without a thread to give ends the program.)
template <typename Work>
bool StartWorker(std::thread& thread, Work&& work) {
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
    const bool helped = StartWorker(helper, std::forward<HelperWork>(helperWork));
    std::forward<OwnWork>(ownWork)();
    if (helped) {
        helper.join();
    }
}

// Hands out the items 0 to count - 1, each once, to whichever thread asks next, until they are
// all taken or Stop is called. Any thread may call either at any time.
class CWorkCounter {
  public:
    explicit CWorkCounter(std::size_t count) : m_count(count) {}

    // The next item not taken yet; false when none is left or the work was stopped.
    [[nodiscard]] bool Take(std::size_t& item) {
        if (m_stopped.load(std::memory_order_relaxed)) {
            return false;
        }
        item = m_next.fetch_add(1, std::memory_order_relaxed);
        return item < m_count;
    }
    // No item is handed out from here on (one being worked on is finished by its thread).
    void Stop() { m_stopped.store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool Stopped() const { return m_stopped.load(std::memory_order_relaxed); }

  private:
    const std::size_t m_count;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stopped{false};
};

// The first failure any of the threads sharing a pass meets; later ones are dropped. Failed()
// may be asked without the lock by any thread; Result() once the threads are done (or by any
// of them, under the same lock).
class CFirstFailure {
  public:
    // Keeps the failure unless one came before; the reason is read by the caller on its own
    // thread (the file system's LastError is the calling thread's).
    void Record(PassStatus status, std::string path, std::string reason) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_result.Ok()) {
            m_result = PassResult{status, std::move(path), std::move(reason)};
            m_failed.store(true, std::memory_order_release);
        }
    }
    [[nodiscard]] bool Failed() const { return m_failed.load(std::memory_order_acquire); }
    [[nodiscard]] PassResult Result() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_result;
    }

  private:
    mutable std::mutex m_mutex;
    PassResult m_result;
    std::atomic<bool> m_failed{false};
};

}  // namespace quorvan
