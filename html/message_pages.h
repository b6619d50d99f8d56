#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "html/archive_modes.h"
#include "html/byte_buffer.h"
#include "html/output_path.h"
#include "html/text_to_html.h"
#include "log/log_format.h"
#include "platform/file_system.h"
#include "platform/pass_status.h"

namespace quorvan {

class CThreadTable;

// The message files of the pass, open for appending: up to a fixed number at a time, the most
// recently used, so that postings that alternate between a few files (threads, in message mode
// 3) do not reopen them for every posting. Each open file collects whole blocks and writes them
// together once kWriteBytes have gathered, when it is closed to make room for another file, when
// the files together hold more than kHeldBytes (then every file writes its blocks), and when
// CloseAll ends the pass. Destroying the set closes every file without writing what it
// still holds (a run that failed). One owner; neither copied nor moved.
class CMessageFiles {
  public:
    // Open message files at most: far below any system's limit of open files.
    static constexpr std::size_t kMaxOpenFiles = 128;
    // The bytes a file collects before they are written.
    static constexpr std::size_t kWriteBytes = 64 * 1024;
    // The bytes all files together hold before every file writes its own (before a posting).
    static constexpr std::size_t kHeldBytes = 1024 * 1024;

    explicit CMessageFiles(std::size_t maxOpenFiles = kMaxOpenFiles);
    ~CMessageFiles();
    CMessageFiles(const CMessageFiles&) = delete;
    CMessageFiles& operator=(const CMessageFiles&) = delete;

    // A seam for tests: no file's collected blocks may grow past `bytes` (see CByteBuffer).
    void SetMemoryLimit(std::size_t bytes);

    // The name of the file of the posting being written, within the output folder; empty
    // before the first posting.
    [[nodiscard]] const std::string& CurrentName() const;

    // Makes the file `name` the current one: the open file of that name, or else the file
    // opened for appending in the slot used least recently, whose file is written and closed
    // first. Every file writes its blocks first when they together pass kHeldBytes. A file that is
    // empty when it is opened gets the page head first. Afterwards outputPath names the current
    // file; after kOpenFailed or kWriteFailed, the file that failed.
    [[nodiscard]] PassStatus Select(std::string_view name, OutputPath& outputPath, FileSystem& fs);
    // The current file's blocks, to which a posting's block is added. Only after Select.
    [[nodiscard]] CByteBuffer& Blocks();
    // The posting's block added to Blocks() is whole: it will be written. The file's blocks are
    // written once kWriteBytes have gathered; kWriteFailed if that fails (the file is closed).
    // kOutOfMemory, the block not whole, when the blocks ran out of memory.
    [[nodiscard]] PassStatus EndBlock();

    // Writes the current file's blocks once they hold kWriteBytes, the block begun included,
    // which stays begun: a long posting's block is written while it is composed, and a pass
    // that ends before EndBlock leaves it cut where that write ended. kWriteFailed if the write
    // fails (the file is closed); kOutOfMemory when the blocks ran out of memory. Only after
    // Select.
    [[nodiscard]] PassStatus WriteBegunBlock();

    // Writes every file's whole blocks and closes it; a block begun and not ended is dropped.
    // Every file is closed, also after a failure; the first failure is returned (kWriteFailed,
    // its file composed in `outputPath`, the reason of `fs`).
    [[nodiscard]] PassResult CloseAll(OutputPath& outputPath, FileSystem& fs);

  private:
    struct Slot;
    // Writes the slot's whole blocks and forgets them, giving their memory back unless
    // `keepMemory`; false if the write fails.
    [[nodiscard]] bool WriteWhole(Slot& slot, bool keepMemory);
    // Writes the slot's whole blocks and closes its file; false if either fails. The slot is
    // free afterwards in any case.
    [[nodiscard]] bool Close(Slot& slot);

    std::unique_ptr<Slot[]> m_slots;
    std::size_t m_slotCount;
    Slot* m_current = nullptr;
    std::uint64_t m_uses = 0;     // counts selections; a slot keeps the count of its last one
    std::size_t m_heldBytes = 0;  // the whole blocks of all slots
    // Memory a file gave back, for the next file that opens: a new file does not fault in
    // fresh pages while the last one's lie idle.
    CByteBuffer m_spare;
};

// The message file of a posting: "mes.html" (mode 0), "mYY.html" (1), "mYYMM.html" (2) from
// the date-time text YY/MM/DD HH:MM, or "xNNNNN.html" (3) from the thread number, at least five
// digits with leading zeros. The thread number is read in mode 3 only.
std::string MessageFileName(MessageMode messageMode, std::string_view dateTime,
                            std::int32_t threadNumber);

// The message pass composes every path in the run's `outputPath` and names no other file there
// meanwhile: after kOpenFailed or kWriteFailed from BeginPostingBlock, outputPath.Path() is the
// file that failed.

// Registers the posting in `table`, in message mode 3 after asking it for the thread number,
// which comes back in `threadNumber` (0 in the other modes): a reply goes into the file of the
// posting it answers, and a reply to a posting the table does not hold is filed under the
// missing number. kOutOfMemory when the table runs out of memory.
PassStatus RegisterPosting(const PostingHeader& header, std::string_view rawHeaderLine,
                           CThreadTable& table, MessageMode messageMode,
                           std::int32_t& threadNumber);

// Chooses the posting's message file by the mode (and `threadNumber` from RegisterPosting) and
// makes it the current one of `files` (opening it, and closing the least recently used file to
// make room, as needed). Then the page head (when the file was empty when opened), the block head
// and the block middle are added to the file's blocks. On kOpenFailed nothing was added for this
// posting. The blocks running out of memory are found by EndPostingBlock.
PassStatus BeginPostingBlock(const PostingHeader& header, std::int32_t threadNumber,
                             MessageMode messageMode, OutputPath& outputPath, FileSystem& fs,
                             CMessageFiles& files);

// RegisterPosting, then BeginPostingBlock: the posting's block begun on one thread.
PassStatus BeginPostingBlock(const PostingHeader& header, std::string_view rawHeaderLine,
                             CThreadTable& table, MessageMode messageMode, OutputPath& outputPath,
                             FileSystem& fs, CMessageFiles& files);

// Converts `body` (every body line followed by one LF) into the current file's blocks and adds
// the block tail; the posting's block is whole from then on. Writes the file's blocks when
// enough have gathered (kWriteFailed if that fails; outputPath, unchanged since BeginPostingBlock,
// names the file). When the blocks ran out of memory, here or in BeginPostingBlock, kOutOfMemory
// comes back and this posting's block is not whole.
PassStatus EndPostingBlock(CMessageFiles& files, std::string_view body);

// A body handed over in parts (a long posting's): after BeginPostingBlock and `body.Begin()`,
// each part but the last is converted into the current file's blocks by AddPostingBodyPart,
// which writes them as they gather (CMessageFiles::WriteBegunBlock), and the last by
// EndPostingBlock, which adds the block tail. The block is the one EndPostingBlock composes
// from the whole body. Failures as EndPostingBlock's; after one the posting is over.
PassStatus AddPostingBodyPart(CMessageFiles& files, CTextToHtmlParts& body, std::string_view part);
PassStatus EndPostingBlock(CMessageFiles& files, CTextToHtmlParts& body, std::string_view lastPart);

// Appends the page foot to every message file of the output folder. A file that cannot be opened
// is passed over; a failed write ends the pass with kWriteFailed, its file and the reason.
// `stopRequested`, when given, is asked before each file; once it answers true the pass ends
// there with kOk, the files not reached yet left without their foot (the caller, which asked for
// the stop, knows it). A folder of kFootThreadFiles message files or more has them footed by two
// threads at once, `stopRequested` asked on the calling thread only.
PassResult AppendMessageFooters(OutputPath& outputPath, FileSystem& fs,
                                const std::function<bool()>& stopRequested = {});

// The message files from which the footer pass works on two threads.
inline constexpr std::size_t kFootThreadFiles = 256;

}  // namespace quorvan
