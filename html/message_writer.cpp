#include "html/message_writer.h"

#include <cstring>
#include <utility>

#include "log/log_format.h"
#include "platform/worker_threads.h"

namespace quorvan {

namespace {

// What precedes each posting, or part of one, in a batch: the lengths of its header line and
// body, which follow in that order, its thread number, and whether it begins and ends the
// posting (a posting in parts has its header line in the first). The body's length is filled in
// when the posting or the part ends.
struct PostingHead {
    std::size_t headerLength;
    std::size_t bodyLength;
    std::int32_t threadNumber;
    bool first;
    bool last;
};

}  // namespace

CMessageWriter::CMessageWriter(const Options& options, std::string folderPrefix, FileSystem& fs)
    : m_options(options),
      m_fs(fs),
      m_outputPath(std::move(folderPrefix)),
      m_files(options.openFiles) {
    m_files.SetMemoryLimit(options.memoryLimit);
    // Without a thread of its own every batch is written on the walk's thread.
    if (options.ownThread) {
        (void)StartWorker(m_thread, [this] { Work(); });
    }
}

CMessageWriter::~CMessageWriter() {
    if (!m_finished) {
        (void)Finish();
    }
}

void CMessageWriter::BeginPosting(std::string_view headerLine, std::int32_t threadNumber) {
    CByteBuffer& batch = Filling();
    m_postingStart = batch.Size();
    m_postingOpen = true;
    const PostingHead head{headerLine.size(), 0, threadNumber, true, false};
    batch.Append(std::string_view(reinterpret_cast<const char*>(&head), sizeof head));
    batch.Append(headerLine);
}

void CMessageWriter::AddLongBodyLine(std::string_view line) {
    while (true) {
        CByteBuffer& batch = Filling();
        const std::size_t used = batch.Size() - m_postingStart;
        const std::size_t room = used < kPartBytes ? kPartBytes - used : 0;
        if (line.size() < room) {
            batch.Append(line);
            batch.Append('\n');
            return;
        }
        batch.Append(line.substr(0, room));
        line.remove_prefix(room);
        if (PostingOutOfMemory()) {
            return;
        }
        // The part is full: it goes to the writer, and the posting goes on in the next batch.
        PostingHead head{};
        std::memcpy(&head, batch.Data() + m_postingStart, sizeof head);
        head.bodyLength = batch.Size() - m_postingStart - sizeof head - head.headerLength;
        std::memcpy(batch.Data() + m_postingStart, &head, sizeof head);
        HandOver();
        const PostingHead next{0, 0, head.threadNumber, false, false};
        m_postingStart = Filling().Size();
        Filling().Append(std::string_view(reinterpret_cast<const char*>(&next), sizeof next));
    }
}

PassStatus CMessageWriter::EndPosting() {
    if (PostingOutOfMemory()) {
        return PassStatus::kOutOfMemory;
    }
    CByteBuffer& batch = Filling();
    PostingHead head{};
    std::memcpy(&head, batch.Data() + m_postingStart, sizeof head);
    head.bodyLength = batch.Size() - m_postingStart - sizeof head - head.headerLength;
    head.last = true;
    std::memcpy(batch.Data() + m_postingStart, &head, sizeof head);
    m_postingOpen = false;
    if (batch.Size() >= kBatchBytes) {
        HandOver();
    }
    if (m_failure.Failed()) {
        return m_failure.Result().status;
    }
    return PassStatus::kOk;
}

void CMessageWriter::HandOver() {
    if (!m_thread.joinable()) {
        if (!m_failure.Failed()) {
            WriteBatch(Filling());
        }
        Filling().Clear();
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_handedOver;
    m_changed.notify_all();
    // The next batch is free once the writer is done with the one handed over kBatches ago.
    m_changed.wait(lock, [this] { return m_handedOver - m_written < kBatches; });
    lock.unlock();
    Filling().Clear();
}

PassResult CMessageWriter::Finish() {
    if (!m_finished) {
        m_finished = true;
        CByteBuffer& batch = Filling();
        if (m_postingOpen) {
            batch.Cut(m_postingStart);
            m_postingOpen = false;
        }
        if (m_thread.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (batch.Size() > 0) {
                    ++m_handedOver;
                }
                m_finishing = true;
            }
            m_changed.notify_all();
            m_thread.join();
        } else {
            if (batch.Size() > 0 && !m_failure.Failed()) {
                WriteBatch(batch);
            }
            CloseFiles();
        }
    }
    return m_failure.Result();
}

void CMessageWriter::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_written < m_handedOver || m_finishing; });
        if (m_written == m_handedOver) {
            break;  // finishing, and every batch is written
        }
        const CByteBuffer& batch = m_batches[m_written % kBatches];
        lock.unlock();
        if (!m_failure.Failed()) {
            WriteBatch(batch);
        }
        lock.lock();
        ++m_written;
        m_changed.notify_all();
    }
    lock.unlock();
    CloseFiles();
}

void CMessageWriter::WriteBatch(const CByteBuffer& batch) {
    const std::string_view bytes = batch.View();
    std::size_t at = 0;
    while (at < bytes.size()) {
        PostingHead head{};
        std::memcpy(&head, bytes.data() + at, sizeof head);
        at += sizeof head;
        const std::string_view headerLine = bytes.substr(at, head.headerLength);
        at += head.headerLength;
        const std::string_view body = bytes.substr(at, head.bodyLength);
        at += head.bodyLength;
        PassStatus status = PassStatus::kOk;
        if (head.first) {
            status = BeginPostingBlock(ParseHeaderLine(headerLine), head.threadNumber,
                                       m_options.messageMode, m_outputPath, m_fs, m_files);
        }
        if (status == PassStatus::kOk) {
            if (head.first && head.last) {
                status = EndPostingBlock(m_files, body);
            } else {
                // A posting in parts: its first part begins the body's conversion, its last ends
                // it, each part written as it is converted (the file named by m_outputPath since
                // the first).
                if (head.first) {
                    m_body.Begin();
                }
                status = head.last ? EndPostingBlock(m_files, m_body, body)
                                   : AddPostingBodyPart(m_files, m_body, body);
            }
        }
        if (status != PassStatus::kOk) {
            RecordFailure(status, m_outputPath.Path());
            return;
        }
    }
}

void CMessageWriter::CloseFiles() {
    PassResult closed = m_files.CloseAll(m_outputPath, m_fs);
    if (!closed.Ok()) {
        m_failure.Record(closed.status, std::move(closed.path), std::move(closed.reason));
    }
}

void CMessageWriter::RecordFailure(PassStatus status, const std::string& path) {
    // The reason is the file system's for the operation that just failed, on this thread.
    m_failure.Record(status, path, m_fs.LastError());
}

}  // namespace quorvan
