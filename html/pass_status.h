#pragma once

namespace quorvan {

// What a pass of the conversion run reports back. Only the run turns it into a message.
enum class [[nodiscard]] PassStatus{
    kOk,
    kOpenFailed,   // an output file could not be opened or created
    kWriteFailed,  // an output file did not take every byte written to it
    kOutOfMemory,  // memory for the run's tables or buffers ran out
};

}  // namespace quorvan
