#include "html/message_pages.h"

#include <cassert>
#include <utility>
#include <vector>

#include "html/decimal.h"
#include "html/html_templates.h"
#include "html/text_to_html.h"
#include "platform/worker_threads.h"
#include "threads/thread_table.h"

namespace quorvan {

namespace {

// The byte at `index` of a date-time text; a text too short for it (never one from a header
// line, which always holds the date) reads as "0".
char DateByte(std::string_view dateTime, std::size_t index) {
    return index < dateTime.size() ? dateTime[index] : '0';
}

}  // namespace

std::string MessageFileName(MessageMode messageMode, std::string_view dateTime,
                            std::int32_t threadNumber) {
    // Every name of a five-digit thread fits in the string itself, so the walk, the writer and
    // every tree row have theirs without an allocation.
    std::string name;
    switch (messageMode) {
        case MessageMode::kOneFile:
            name.append("mes");
            break;
        case MessageMode::kPerYear:
            name.push_back('m');
            name.push_back(DateByte(dateTime, 0));
            name.push_back(DateByte(dateTime, 1));
            break;
        case MessageMode::kPerMonth:
            name.push_back('m');
            for (const std::size_t index : {0U, 1U, 3U, 4U}) {
                name.push_back(DateByte(dateTime, index));
            }
            break;
        default:
            name.push_back('x');
            AppendDecimal(name, static_cast<std::uint32_t>(threadNumber), 5);
            break;
    }
    name.append(".html");
    return name;
}

struct CMessageFiles::Slot {
    std::unique_ptr<File> file;  // null while the slot is free
    std::string name;
    std::uint64_t lastUse = 0;
    CByteBuffer blocks;
    // The bytes at the start of `blocks` that make whole blocks (with the page head before the
    // first); what follows them is the block of a posting that has begun and not yet ended.
    std::size_t whole = 0;
};

CMessageFiles::CMessageFiles(std::size_t maxOpenFiles)
    : m_slots(new Slot[maxOpenFiles]), m_slotCount(maxOpenFiles) {
    assert(maxOpenFiles > 0);
}

CMessageFiles::~CMessageFiles() = default;

void CMessageFiles::SetMemoryLimit(std::size_t bytes) {
    for (std::size_t i = 0; i < m_slotCount; ++i) {
        m_slots[i].blocks.SetMemoryLimit(bytes);
    }
}

const std::string& CMessageFiles::CurrentName() const {
    static const std::string kNone;
    return m_current != nullptr ? m_current->name : kNone;
}

CByteBuffer& CMessageFiles::Blocks() {
    assert(m_current != nullptr);
    return m_current->blocks;
}

bool CMessageFiles::WriteWhole(Slot& slot, bool keepMemory) {
    const bool written =
        slot.whole == 0 || slot.file->Write(slot.blocks.View().substr(0, slot.whole));
    m_heldBytes -= slot.whole;
    slot.whole = 0;
    slot.blocks.Clear();
    if (!keepMemory) {
        // The largest block given back is kept for the next file that opens.
        if (slot.blocks.Capacity() > m_spare.Capacity()) {
            slot.blocks.Swap(m_spare);
        }
        slot.blocks.Release();
    }
    return written;
}

bool CMessageFiles::Close(Slot& slot) {
    const bool written = WriteWhole(slot, false);
    const bool closed = slot.file->Close();
    slot.file.reset();
    slot.lastUse = 0;
    return written && closed;
}

PassStatus CMessageFiles::Select(std::string_view name, OutputPath& outputPath, FileSystem& fs) {
    // Files that are seldom current would otherwise hold their blocks, and the memory for them,
    // until the end.
    if (m_heldBytes > kHeldBytes) {
        for (std::size_t i = 0; i < m_slotCount; ++i) {
            Slot& slot = m_slots[i];
            if (slot.file && !WriteWhole(slot, false)) {
                outputPath.SetName(slot.name);
                (void)Close(slot);
                m_current = nullptr;
                return PassStatus::kWriteFailed;
            }
        }
    }
    // Consecutive postings mostly go to the same file.
    if (m_current != nullptr && m_current->name == name) {
        m_current->lastUse = ++m_uses;
        return PassStatus::kOk;
    }
    // A file left with many blocks is mostly done with (its year or month is over): it writes
    // them and gives its memory back, for the next file to take up.
    if (m_current != nullptr && m_current->whole >= kWriteBytes / 4 &&
        !WriteWhole(*m_current, false)) {
        outputPath.SetName(m_current->name);
        (void)Close(*m_current);
        m_current = nullptr;
        return PassStatus::kWriteFailed;
    }
    m_current = nullptr;
    Slot* oldest = &m_slots[0];
    for (std::size_t i = 0; i < m_slotCount; ++i) {
        Slot& slot = m_slots[i];
        if (slot.file && slot.name == name) {
            slot.lastUse = ++m_uses;
            m_current = &slot;
            outputPath.SetName(name);
            return PassStatus::kOk;
        }
        if (slot.lastUse < oldest->lastUse) {
            oldest = &slot;  // a free slot has never been used, or its file failed
        }
    }

    Slot& slot = *oldest;
    if (slot.file) {
        outputPath.SetName(slot.name);
        if (!Close(slot)) {
            return PassStatus::kWriteFailed;
        }
    }
    slot.name.assign(name);
    slot.blocks.Clear();
    if (slot.blocks.Capacity() == 0) {
        slot.blocks.Swap(m_spare);
    }
    slot.file = fs.Open(outputPath.SetName(name), OpenMode::kWriteOpenAlways);
    if (!slot.file) {
        return PassStatus::kOpenFailed;
    }
    // A file that is empty when it is opened gets the page head first; one that is opened
    // again after it was closed to make room has its blocks already, and gets none.
    std::uint64_t end = 0;
    if (!slot.file->SeekToEnd(end)) {
        (void)slot.file->Close();
        slot.file.reset();
        return PassStatus::kWriteFailed;
    }
    if (end == 0) {
        slot.blocks.Append(html::kMessagePageHead);
    }
    slot.lastUse = ++m_uses;
    m_current = &slot;
    return PassStatus::kOk;
}

PassStatus CMessageFiles::EndBlock() {
    assert(m_current != nullptr);
    Slot& slot = *m_current;
    if (slot.blocks.OutOfMemory()) {
        return PassStatus::kOutOfMemory;
    }
    m_heldBytes += slot.blocks.Size() - slot.whole;
    slot.whole = slot.blocks.Size();
    if (slot.whole >= kWriteBytes && !WriteWhole(slot, true)) {
        (void)Close(slot);
        m_current = nullptr;
        return PassStatus::kWriteFailed;
    }
    return PassStatus::kOk;
}

PassStatus CMessageFiles::WriteBegunBlock() {
    assert(m_current != nullptr);
    Slot& slot = *m_current;
    if (slot.blocks.OutOfMemory()) {
        return PassStatus::kOutOfMemory;
    }
    if (slot.blocks.Size() < kWriteBytes) {
        return PassStatus::kOk;
    }
    // Written with the whole blocks before it, the begun block's bytes so far count as whole.
    m_heldBytes += slot.blocks.Size() - slot.whole;
    slot.whole = slot.blocks.Size();
    if (!WriteWhole(slot, true)) {
        (void)Close(slot);
        m_current = nullptr;
        return PassStatus::kWriteFailed;
    }
    return PassStatus::kOk;
}

PassResult CMessageFiles::CloseAll(OutputPath& outputPath, FileSystem& fs) {
    PassResult result;
    for (std::size_t i = 0; i < m_slotCount; ++i) {
        Slot& slot = m_slots[i];
        if (slot.file) {
            // The name is kept: Close frees the slot.
            const std::string name = slot.name;
            if (!Close(slot) && result.Ok()) {
                result = {PassStatus::kWriteFailed, outputPath.SetName(name), fs.LastError()};
            }
        }
    }
    m_current = nullptr;
    return result;
}

PassStatus RegisterPosting(const PostingHeader& header, std::string_view rawHeaderLine,
                           CThreadTable& table, MessageMode messageMode,
                           std::int32_t& threadNumber) {
    // Asked before the posting is registered itself.
    threadNumber = 0;
    if (messageMode == MessageMode::kPerThread) {
        threadNumber = header.replyTo == -1 ? header.number : table.ThreadNumberOf(header.replyTo);
    }
    if (!table.Insert(header.number, header.replyTo, rawHeaderLine, threadNumber)) {
        return PassStatus::kOutOfMemory;
    }
    return PassStatus::kOk;
}

PassStatus BeginPostingBlock(const PostingHeader& header, std::string_view rawHeaderLine,
                             CThreadTable& table, MessageMode messageMode, OutputPath& outputPath,
                             FileSystem& fs, CMessageFiles& files) {
    std::int32_t threadNumber = 0;
    const PassStatus status =
        RegisterPosting(header, rawHeaderLine, table, messageMode, threadNumber);
    if (status != PassStatus::kOk) {
        return status;
    }
    return BeginPostingBlock(header, threadNumber, messageMode, outputPath, fs, files);
}

PassStatus BeginPostingBlock(const PostingHeader& header, std::int32_t threadNumber,
                             MessageMode messageMode, OutputPath& outputPath, FileSystem& fs,
                             CMessageFiles& files) {
    const PassStatus status =
        files.Select(MessageFileName(messageMode, header.dateTime, threadNumber), outputPath, fs);
    if (status != PassStatus::kOk) {
        return status;
    }

    CByteBuffer& block = files.Blocks();
    block.Append(html::kBlockHeadAnchor);
    AppendDecimal(block, static_cast<std::uint32_t>(header.number), 1);
    block.Append(html::kBlockHeadAfterAnchor);
    TextToHtml(header.title, kFieldMode, block);
    block.Append(html::kBlockHeadAfterTitle);
    AppendDecimal(block, static_cast<std::uint32_t>(header.number), 5);
    block.Append(html::kBlockHeadAfterNumber);
    TextToHtml(header.senderId, kFieldMode, block);
    block.Append(html::kBlockHeadAfterSender);
    block.Append(header.dateTime);
    block.Append(html::kBlockHeadTail);
    block.Append(html::kBlockMiddle);
    return PassStatus::kOk;
}

PassStatus EndPostingBlock(CMessageFiles& files, std::string_view body) {
    CByteBuffer& block = files.Blocks();
    TextToHtml(body, kBodyMode, block);
    block.Append(html::kBlockTail);
    return files.EndBlock();
}

PassStatus AddPostingBodyPart(CMessageFiles& files, CTextToHtmlParts& body, std::string_view part) {
    body.Add(part, files.Blocks());
    return files.WriteBegunBlock();
}

PassStatus EndPostingBlock(CMessageFiles& files, CTextToHtmlParts& body,
                           std::string_view lastPart) {
    CByteBuffer& block = files.Blocks();
    body.Add(lastPart, block);
    body.Finish(block);
    block.Append(html::kBlockTail);
    return files.EndBlock();
}

namespace {

// Appends the page foot to message file `path`. kOk also when the file cannot be opened (a
// read-only file, say): it is passed over.
PassStatus AppendFoot(const std::string& path, FileSystem& fs) {
    std::unique_ptr<File> file = fs.Open(path, OpenMode::kWriteOpenAlways);
    if (!file) {
        return PassStatus::kOk;
    }
    std::uint64_t end = 0;
    const bool written = file->SeekToEnd(end) && file->Write(html::kMessagePageFoot);
    const bool closed = file->Close();
    return written && closed ? PassStatus::kOk : PassStatus::kWriteFailed;
}

// The feet of many message files (one per thread) appended by two threads, each taking the
// next file not taken yet: opening and closing tens of thousands of files is most of the pass.
class CFootAppender {
  public:
    CFootAppender(const std::vector<std::string>& names, const std::string& prefix, FileSystem& fs)
        : m_names(names), m_prefix(prefix), m_fs(fs) {}

    // Appends the feet; the first failure of either thread is the pass's, with the name of its
    // file.
    PassResult Run(const std::function<bool()>& stopRequested) {
        // The first question comes before there is a second thread to stop.
        if (stopRequested && stopRequested()) {
            return {};
        }
        WorkOnTwoThreads([this] { Append({}); }, [&] { Append(stopRequested); });
        return m_failure.Result();
    }

  private:
    void Append(const std::function<bool()>& stopRequested) {
        std::string path = m_prefix;
        std::size_t next = 0;
        while (!m_work.Stopped()) {
            // Only the calling thread may ask; its answer ends both.
            if (stopRequested && stopRequested()) {
                m_work.Stop();
                return;
            }
            if (!m_work.Take(next)) {
                return;
            }
            path.resize(m_prefix.size());
            path += m_names[next];
            if (AppendFoot(path, m_fs) != PassStatus::kOk) {
                // The other thread takes no further file from here on, whatever it takes to
                // record the failure; the reason asked for afterwards is still this thread's.
                m_work.Stop();
                m_failure.Record(PassStatus::kWriteFailed, m_names[next], m_fs.LastError());
                return;
            }
        }
    }

    const std::vector<std::string>& m_names;
    const std::string& m_prefix;
    FileSystem& m_fs;
    CWorkCounter m_work{m_names.size()};  // stopped by a stop asked for or a failure
    CFirstFailure m_failure;
};

}  // namespace

PassResult AppendMessageFooters(OutputPath& outputPath, FileSystem& fs,
                                const std::function<bool()>& stopRequested) {
    std::vector<FolderEntry> entries;
    if (!fs.ListFolder(outputPath.Prefix(), entries)) {
        return {};  // a folder that cannot be searched gets nothing
    }
    std::vector<std::string> names;
    for (FolderEntry& entry : entries) {
        // Message files begin with "m" or "x"; tree pages and index.html do not.
        if (!entry.isDirectory && !entry.name.empty() &&
            (entry.name[0] == 'm' || entry.name[0] == 'x')) {
            names.push_back(std::move(entry.name));
        }
    }
    if (names.size() >= kFootThreadFiles) {
        CFootAppender appender(names, outputPath.Prefix(), fs);
        PassResult result = appender.Run(stopRequested);
        if (!result.Ok()) {
            result.path = outputPath.SetName(result.path);
        }
        return result;
    }
    for (const std::string& name : names) {
        if (stopRequested && stopRequested()) {
            return {};
        }
        if (AppendFoot(outputPath.SetName(name), fs) != PassStatus::kOk) {
            return {PassStatus::kWriteFailed, outputPath.Path(), fs.LastError()};
        }
    }
    return {};
}

}  // namespace quorvan
