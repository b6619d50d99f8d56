#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/convert_params.h"
#include "platform/file_system.h"
#include "platform/run_ui.h"
#include "platform/text_codec.h"

namespace quorvan {

// How a run ended, for front ends that report it (the dialog ignores it; every message has been
// shown by then).
enum class RunOutcome {
    kWritten,   // the archive was written; the completion question was asked
    kFailed,    // the run stopped with a failure message
    kDeclined,  // the user did not allow the output folder to be emptied; nothing changed
};

// Limits of the run's memory, lowered by tests to reach the streaming reader and the paths on
// which memory runs out. The defaults are the run's own.
struct RunLimits {
    std::size_t wholeFileLimit = 8388608;  // a log's rest below this is read in one piece
    std::size_t readerHeapLimit = SIZE_MAX;
    std::size_t tableMemoryLimit = SIZE_MAX;
    // Each buffer that grows with the log besides the reader's and the table's: the header line
    // and the body of the posting in hand, its block, a tree page's rows.
    std::size_t bufferLimit = SIZE_MAX;
};

// Runs one conversion of params.LogPath into params.OutputFolder: opens the log, empties the
// output folder after one question, writes the message files, the tree pages and index.html,
// and offers to open index.html. Every message of the run is shown through `ui`, in the native
// encoding; files are reached only through `fs`. Every file, buffer and the wait cursor are
// released on every path.
RunOutcome RunConversion(const ConvertParams& params, FileSystem& fs, RunUi& ui,
                         const TextCodec& codec, const RunLimits& limits = {});

// Shows the message of a run that ran out of memory, as the run shows it. The run reports every
// buffer that grows with the log itself; this is for a front end's last line, which catches an
// allocation failure (std::bad_alloc) from one of the run's small allocations, with exceptions
// compiled in. The engine itself throws and catches nothing.
void ShowOutOfMemory(RunUi& ui, const TextCodec& codec);

}  // namespace quorvan
