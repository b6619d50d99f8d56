#pragma once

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

// Runs one conversion of params.LogPath into params.OutputFolder: opens the log, empties the
// output folder after one question, writes the message files, the tree pages and index.html,
// and offers to open index.html. Every message of the run is shown through `ui`, in the native
// encoding; files are reached only through `fs`. Every file, buffer and the wait cursor are
// released on every path.
RunOutcome RunConversion(const ConvertParams& params, FileSystem& fs, RunUi& ui,
                         const TextCodec& codec);

}  // namespace quorvan
