#pragma once

#include <string>

namespace quorvan {

// What a pass of the conversion run reports back. Only the run turns it into a message; the
// failure contract of the engine is written beside RunConversion (convert/conversion_run.h).
enum class [[nodiscard]] PassStatus{
    kOk,
    kOpenFailed,   // an output file could not be opened or created
    kWriteFailed,  // an output file did not take every byte written to it
    kReadFailed,   // the input log could not be read to its end
    kOutOfMemory,  // memory for the run's tables or buffers ran out
};

// A pass's outcome, the one way a pass reports back: its status and, on a failure, the path of
// the file it concerns and the file system's reason, read on the thread that met the failure.
// Either may be empty (memory running out concerns no file; a file system may have no reason to
// give). A pass whose caller goes on from the last file it wrote says so and names that file in
// `path` on kOk.
struct [[nodiscard]] PassResult {
    PassStatus status = PassStatus::kOk;
    std::string path;
    std::string reason;

    [[nodiscard]] bool Ok() const { return status == PassStatus::kOk; }
};

}  // namespace quorvan
