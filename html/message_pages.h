#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "html/archive_modes.h"
#include "html/byte_buffer.h"
#include "html/output_path.h"
#include "html/pass_status.h"
#include "log/log_format.h"
#include "platform/file_system.h"

namespace quorvan {

class CThreadTable;

// The message file of the postings being written. It stays open while consecutive postings go
// to the same file; `block` collects a posting's block so that it is written with one write.
struct MessageFile {
    std::unique_ptr<File> file;
    std::string name;   // the file's name within the output folder
    CByteBuffer block;  // the posting's block, written by EndPostingBlock
};

// The message file of a posting: "mes.html" (mode 0), "mYY.html" (1), "mYYMM.html" (2) from
// the date-time text YY/MM/DD HH:MM, or "xNNNNN.html" (3) from the thread number, at least five
// digits with leading zeros. The thread number is read in mode 3 only.
std::string MessageFileName(MessageMode messageMode, std::string_view dateTime,
                            std::int32_t threadNumber);

// The message pass composes every path in the run's `outputPath` and names no other file there
// meanwhile: after kOpenFailed or kWriteFailed from any function below, outputPath.Path() is the
// file that failed (for EndPostingBlock and CloseMessageFile, the message file being written).

// Registers the posting in `table` (in message mode 3 after asking it for the thread number)
// and chooses its message file. When `file` holds another file, that one is closed; the chosen
// one is opened for appending unless `file` already holds it. Then the page head (when the file
// was empty when opened), the block head and the block middle are put into file.block. On
// kOpenFailed nothing was written for this posting; on any failure `file` is closed. The table
// running out of memory gives kOutOfMemory; the block running out is found by EndPostingBlock.
PassStatus BeginPostingBlock(const PostingHeader& header, std::string_view rawHeaderLine,
                             CThreadTable& table, MessageMode messageMode, OutputPath& outputPath,
                             FileSystem& fs, MessageFile& file);

// Converts `body` (every body line followed by one LF) into file.block, adds the block tail and
// writes the whole block with one write. The file stays open for the next posting. When the
// block ran out of memory, here or in BeginPostingBlock, nothing is written and kOutOfMemory
// comes back; then, as on a failed write, the file is closed.
PassStatus EndPostingBlock(MessageFile& file, std::string_view body);

// Closes the message file, if one is open. kWriteFailed if closing reports that written data
// may be lost.
PassStatus CloseMessageFile(MessageFile& file);

// Appends the page foot to every message file of the output folder. A file that cannot be opened
// is passed over; a failed write is reported. `stopRequested`, when given, is asked before each
// file; once it answers true the pass ends there with kOk, the files not reached yet left without
// their foot (the caller, which asked for the stop, knows it).
PassStatus AppendMessageFooters(OutputPath& outputPath, FileSystem& fs,
                                const std::function<bool()>& stopRequested = {});

}  // namespace quorvan
