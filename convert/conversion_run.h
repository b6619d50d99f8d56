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
    kWritten,  // the archive was written; the completion question was asked
    kFailed,   // the run stopped with a failure message
    // Nothing changed: the user did not allow the output folder to be emptied, or asked the run
    // to stop before anything in it was deleted or written.
    kDeclined,
    // The user asked the run to stop (RunUi::StopRequested) after the output folder had been
    // changed: the run stopped between two steps, without a message, with every file it wrote
    // whole and closed. The folder holds an incomplete archive: no index.html at least.
    kInterrupted,
};

// Limits of the run's memory and open files, lowered by tests to reach the streaming reader, the
// paths on which memory runs out and the reopening of message files. The defaults are the run's
// own.
struct RunLimits {
    std::size_t wholeFileLimit = 8388608;  // a log's rest below this is read in one piece
    std::size_t readerHeapLimit = SIZE_MAX;
    std::size_t tableMemoryLimit = SIZE_MAX;
    // Each buffer that grows with the log besides the reader's and the table's: the header line
    // and the body of the posting in hand, its block, a tree page's rows.
    std::size_t bufferLimit = SIZE_MAX;
    // The message files kept open at once (at least 1).
    std::size_t openMessageFiles = 128;
};

// Runs one conversion of params.LogPath into params.OutputFolder: opens the log, locks the
// output folder (a folder that another run holds is refused with a message), empties it after
// one question (the log itself stays, under any of its names), writes the message files, the
// tree pages and index.html, and offers to open index.html. Every message of the run is shown
// through `ui`, in the native encoding; a failure that concerns a file names it in the message's
// detail. Files are reached only through `fs`. Between steps that leave every file whole (before
// the emptying, between two deletions, between two postings, between two message files' footers,
// before the tree pages and before index.html) the run asks ui.StopRequested() and, if so, ends
// without a message. Every file, buffer and the wait cursor are released on every path.
RunOutcome RunConversion(const ConvertParams& params, FileSystem& fs, RunUi& ui,
                         const TextCodec& codec, const RunLimits& limits = {});

// Shows the message of a run that ran out of memory, as the run shows it. The run reports every
// buffer that grows with the log itself; this is for a front end's last line, which catches an
// allocation failure (std::bad_alloc) from one of the run's small allocations, with exceptions
// compiled in. The engine itself throws and catches nothing.
void ShowOutOfMemory(RunUi& ui, const TextCodec& codec);

}  // namespace quorvan
