#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_params.h"
#include "convert/ownership.h"
#include "log/log_encoding.h"
#include "log/shift_jis.h"
#include "platform/file_system.h"
#include "platform/run_ui.h"
#include "platform/text_codec.h"

namespace quorvan {

// How the engine fails: one contract for log/, threads/, html/ and convert/, and the shortcut
// commands of params/ in their own terms.
//
// - Total functions have no error channel. Every input has an answer: IsHeaderLine,
//   ParseHeaderLine, ReplyReference, CutTableFields, TextToHtml, MessageFileName, TreePageName,
//   FolderPrefix, ReadConvertParams, NextParamToken, ApplyParamString. A line too short for a
//   field gives an empty field, never a failure; CLogReader::NextLine ends with null.
// - I/O passes return a PassResult (platform/pass_status.h): a status (kOpenFailed,
//   kWriteFailed, kReadFailed, kOutOfMemory), the path of the file concerned and the file
//   system's reason. A pass shows nothing; only RunConversion turns a result into the user's
//   message.
//   What the platform reports (a null File, a false Write or Close) becomes such a status in
//   the pass that meets it, unless it is documented as passed over (a failed deletion, a
//   message file the footer pass cannot open). The shortcut commands do the same with
//   ShortcutFileStatus and CreateShortcutStatus, and they alone show the shortcut messages.
// - Running out of memory is PassStatus::kOutOfMemory, never an exception, wherever a size
//   follows the log: the fallible buffers refuse to grow and say so. A CByteBuffer (a header
//   line, a body, a block, a page's rows) and the reader's buffer keep a mark their owner asks
//   once (OutOfMemory); the thread table's Insert returns false. The pass or the run turns each
//   into kOutOfMemory. Small fixed allocations (a file name, a message) are ordinary strings;
//   the engine catches nothing, and a front end's last line reports std::bad_alloc with
//   ShowOutOfMemory.
// - Programmer errors, a broken precondition such as a prefix that does not fit OutputPath,
//   are asserts, not results.
// - A declined question and a stop the user asked for are outcomes (RunOutcome), not failures.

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
    std::size_t wholeFileLimit = kWholeFileLimit;  // a log's rest below this is read in one piece
    std::size_t readerMemoryLimit = SIZE_MAX;
    std::size_t tableMemoryLimit = SIZE_MAX;
    // Each buffer that grows with the log besides the reader's and the table's: the header line
    // and the body of the posting in hand, its block, a tree page's rows.
    std::size_t bufferMemoryLimit = SIZE_MAX;
    // The message files kept open at once (at least 1).
    std::size_t openMessageFiles = 128;
    // Whether the message files are composed and written on a thread of their own while the log
    // is read on (the run's bytes are the same either way).
    bool messageThread = true;
    // Whether the search files' worker has a thread of its own (the same bytes either way).
    bool searchThread = true;
};

// What a run writes besides the archive, each only when asked for.
struct RunExtras {
    // The search files (search.html and the folder search/, see search/search_files.h). The
    // run owns that folder: files an earlier run left there are named in the deletion question
    // and replaced; a folder of that name without the program's mark is refused before anything
    // is asked.
    bool search = false;
};

// What a run found out about the log and wrote of it, for front ends that tell it (the dialog
// does not) or list archives.
struct RunReport {
    // The encoding the log was read in; set before anything is asked or deleted.
    LogEncoding logEncoding = LogEncoding::kShiftJis;
    // Characters of a UTF-8 or UTF-16 log that CP932 cannot hold, written as 〓; counted as far
    // as the log was read.
    std::uint64_t replacedCharacters = 0;
    // Malformed sequences of a UTF-8 or UTF-16 log, written as 〓, and characters written as
    // their nearest CP932 form (¥ as \, ‾ as ~); counted as far as the log was read.
    std::uint64_t malformedSequences = 0;
    std::uint64_t nearestFormCharacters = 0;
    // Where the log stops being well-formed: its first malformed sequence as far as it was read
    // (a UTF log), or where a log read as Shift-JIS stops being the UTF-8 it is in the main.
    std::optional<LogPlace> firstMalformed;
    // The postings handed to the message pass, and the date and time of the first and the last
    // in log order (CP932, "YY/MM/DD HH:MM" as the headers give them): the archive's when it
    // was written.
    std::size_t postings = 0;
    std::string firstDateTime;
    std::string lastDateTime;
};

// Converts the log params.LogPath into the archive in params.OutputFolder, through `fs` alone,
// and shows every message of the run through `ui` (native text; a failure that concerns a file
// names it and the file system's reason). Nothing is asked or deleted before the log has been
// read through and the ownership rule has passed for the folder, the log and `otherInputs`; a
// stop asked for through ui.StopRequested() ends the run without a message, every file whole.
// Everything is released on every path. If `report` is given, it is filled in. The run's steps
// are told in conversion_run.cpp.
RunOutcome RunConversion(const ConvertParams& params, FileSystem& fs, RunUi& ui,
                         const TextCodec& codec, const RunLimits& limits = {},
                         RunReport* report = nullptr, const std::vector<RunInput>& otherInputs = {},
                         const RunExtras& extras = {});

// How a log looks before a run reads it: whether it opens, can be read through, and holds a
// posting.
enum class LogCheck { kOk, kOpenFailed, kReadFailed, kOutOfMemory, kNoPosting };

// Opens the log `path`, tells its encoding and looks for its first posting, as a run does before
// it asks anything; changes nothing. `reason` gets the file system's reason of a failed open or
// read; `encoding` the encoding found.
[[nodiscard]] LogCheck CheckLog(FileSystem& fs, const TextCodec& codec, const std::string& path,
                                LogEncoding& encoding, std::string& reason);

// Asks the one deletion question for `folders` and the other files of `replaced` (native),
// through RunUi::ConfirmEmptying; its message box names each folder by its search path (the
// prefix followed by "*.*") and each other file by its path, on lines of their own, No being
// the default. True only when the user allowed it.
bool AskToEmpty(RunUi& ui, const TextCodec& codec, std::vector<EmptyingFolder> folders,
                std::vector<std::string> replaced = {});

// Shows the message of a run that ran out of memory, as the run shows it. The run reports every
// buffer that grows with the log itself; this is for a front end's last line, which catches an
// allocation failure (std::bad_alloc) from one of the run's small allocations, with exceptions
// compiled in. The engine itself throws and catches nothing.
void ShowOutOfMemory(RunUi& ui, const TextCodec& codec);

}  // namespace quorvan
