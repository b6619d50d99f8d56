#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "convert/log_format.h"
#include "convert/output_path.h"
#include "convert/pass_status.h"
#include "platform/file_system.h"

namespace quorvan {

class CThreadTable;

// A posting's message file while its block is being written.
struct MessageFile {
    std::unique_ptr<File> file;
    std::string name;  // the file's name within the output folder
};

// The message file of a posting: "mes.html" (mode 0), "mYY.html" (1), "mYYMM.html" (2) from
// the date-time text YY/MM/DD HH:MM, or "xNNNNN.html" (3) from the thread number, at least five
// digits with leading zeros. The thread number is read in mode 3 only.
std::string MessageFileName(int messageMode, std::string_view dateTime, std::int32_t threadNumber);

// Registers the posting in `table` (in message mode 3 after asking it for the thread number),
// chooses its message file, opens it for appending, writes the page head when the file is empty,
// then the block head and the block middle. On kOk `out` holds the open file and its name. On
// kOpenFailed nothing was written for this posting; on kWriteFailed the file is closed again.
PassStatus BeginPostingBlock(const PostingHeader& header, std::string_view rawHeaderLine,
                             CThreadTable& table, int messageMode, OutputPath& outputPath,
                             FileSystem& fs, MessageFile& out);

// Converts `body` (every body line followed by one LF) and writes it with the block tail, then
// closes the file. The file is closed on every path.
PassStatus EndPostingBlock(MessageFile& file, std::string body);

// Appends the page foot to every message file of the output folder. A file that cannot be opened
// is passed over; a failed write is reported.
PassStatus AppendMessageFooters(OutputPath& outputPath, FileSystem& fs);

}  // namespace quorvan
