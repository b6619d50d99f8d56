#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "html/archive_modes.h"
#include "html/byte_buffer.h"
#include "html/message_pages.h"
#include "html/output_path.h"
#include "html/text_to_html.h"
#include "platform/file_system.h"
#include "platform/pass_status.h"
#include "platform/worker_threads.h"

namespace quorvan {

// The message pass behind the walk. The walk registers each posting in the thread table
// (RegisterPosting) and hands it over here, header line and body; the writer composes its block
// (BeginPostingBlock, EndPostingBlock) and writes its message file through CMessageFiles. A
// posting longer than kPartBytes travels in parts, which the writer converts and writes as they
// come, so neither side holds it whole. Postings travel in batches of about kBatchBytes, and the
// writer works on a thread of its own while the walk reads on, at most kBatches batches behind it
// (the walk waits when it is that far ahead). Without a thread of its own (as asked, or when none
// can be had) it writes each batch on the walk's thread when the batch is handed over. The writer
// alone touches the message files, its OutputPath and its CMessageFiles; the walk alone the thread
// table and the reader. One owner; neither copied nor moved.
class CMessageWriter {
  public:
    // The postings a batch gathers before it is handed over.
    static constexpr std::size_t kBatchBytes = 64 * 1024;
    // The batches in hand at once: one the walk fills, the others queued or being written.
    static constexpr std::size_t kBatches = 3;
    // The most bytes of one posting (its header line and body) a batch holds: a longer posting
    // goes on in the next batch.
    static constexpr std::size_t kPartBytes = 64 * 1024;

    struct Options {
        MessageMode messageMode = MessageMode::kOneFile;
        std::size_t openFiles = CMessageFiles::kMaxOpenFiles;
        // A seam for tests: no posting or part of one handed over (its header line and body)
        // and no file's blocks may grow past this many bytes; the run's memory running out is
        // reported as when the system has none left.
        std::size_t memoryLimit = SIZE_MAX;
        bool ownThread = true;
    };

    CMessageWriter(const Options& options, std::string folderPrefix, FileSystem& fs);
    // Finishes, ignoring the result, unless Finish was called.
    ~CMessageWriter();
    CMessageWriter(const CMessageWriter&) = delete;
    CMessageWriter& operator=(const CMessageWriter&) = delete;

    // Starts the posting of `headerLine` (the number, date-time, sender ID and title are read
    // from it again) filed under `threadNumber` (from RegisterPosting). Its body lines follow
    // with AddBodyLine, then EndPosting.
    void BeginPosting(std::string_view headerLine, std::int32_t threadNumber);
    // Adds a body line and its LF to the posting begun.
    void AddBodyLine(std::string_view line) {
        CByteBuffer& batch = Filling();
        if (batch.Size() - m_postingStart + line.size() < kPartBytes &&
            batch.Reserve(line.size() + 1)) {
            char* const at = batch.Spare();
            std::memcpy(at, line.data(), line.size());
            at[line.size()] = '\n';
            batch.Commit(line.size() + 1);
            return;
        }
        AddLongBodyLine(line);
    }
    // Whether the posting begun has run out of memory (then the walk ends with kOutOfMemory).
    [[nodiscard]] bool PostingOutOfMemory() const {
        const CByteBuffer& batch = Filling();
        return batch.OutOfMemory() || batch.Size() - m_postingStart > m_options.memoryLimit;
    }
    // The posting begun is whole and will be written. kOutOfMemory when it ran out of memory;
    // otherwise the writer's first failure so far, if it has failed (then nothing more is
    // written, and the walk ends).
    [[nodiscard]] PassStatus EndPosting();

    // Waits until every whole posting handed over is written (a posting begun and not ended is
    // dropped, but for the parts of a long one the writer has written already), writes what the
    // message files hold and closes them all. kOk, or the first failure with the path of the file
    // it concerns and the file system's reason for it (as LastError gave it where the failure
    // happened). Every file is closed in any case.
    [[nodiscard]] PassResult Finish();

  private:
    // Composes and writes the postings of a batch; records the first failure.
    void WriteBatch(const CByteBuffer& batch);
    // Writes what the files hold and closes them; records the first failure.
    void CloseFiles();
    void RecordFailure(PassStatus status, const std::string& path);
    // The writer's thread: batches as they come, until Finish.
    void Work();
    // Hands the batch being filled to the writer and makes the next one current.
    void HandOver();
    // AddBodyLine's slow half: the line fills the posting's part, and the rest goes on in parts
    // of the next batches.
    void AddLongBodyLine(std::string_view line);
    CByteBuffer& Filling() { return m_batches[m_handedOver % kBatches]; }
    const CByteBuffer& Filling() const { return m_batches[m_handedOver % kBatches]; }

    Options m_options;
    FileSystem& m_fs;
    // The writer's own.
    OutputPath m_outputPath;
    CMessageFiles m_files;
    CTextToHtmlParts m_body{kBodyMode};  // the body of a posting that comes in parts
    // Written by the walk only.
    CByteBuffer m_batches[kBatches];
    // Where the posting begun, or its part, starts in the batch being filled.
    std::size_t m_postingStart = 0;
    bool m_postingOpen = false;
    bool m_finished = false;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under m_mutex: batches handed over and batches written, counted from the start; the batch
    // with count n lies in m_batches[n % kBatches].
    std::size_t m_handedOver = 0;
    std::size_t m_written = 0;
    bool m_finishing = false;
    // The first failure, recorded by whoever writes; the walk asks for it without the lock.
    CFirstFailure m_failure;
    std::thread m_thread;
};

}  // namespace quorvan
