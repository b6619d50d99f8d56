#pragma once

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

}  // namespace quorvan
