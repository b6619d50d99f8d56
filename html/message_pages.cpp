#include "html/message_pages.h"

#include <utility>
#include <vector>

#include "html/decimal.h"
#include "html/html_templates.h"
#include "html/text_to_html.h"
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
    std::string name;
    name.reserve(16);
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

PassStatus BeginPostingBlock(const PostingHeader& header, std::string_view rawHeaderLine,
                             CThreadTable& table, MessageMode messageMode, OutputPath& outputPath,
                             FileSystem& fs, MessageFile& file) {
    // A reply goes into the file of the posting it answers, asked before it is registered
    // itself; a reply to a posting the table does not hold is filed under the missing number.
    std::int32_t threadNumber = 0;
    if (messageMode == MessageMode::kPerThread) {
        threadNumber = header.replyTo == -1 ? header.number : table.ThreadNumberOf(header.replyTo);
    }
    if (!table.Insert(header.number, header.replyTo, rawHeaderLine, threadNumber)) {
        (void)CloseMessageFile(file);
        return PassStatus::kOutOfMemory;
    }

    file.block.Clear();
    std::string name = MessageFileName(messageMode, header.dateTime, threadNumber);
    if (!file.file || file.name != name) {
        if (PassStatus status = CloseMessageFile(file); status != PassStatus::kOk) {
            return status;
        }
        file.name = std::move(name);
        file.file = fs.Open(outputPath.SetName(file.name), OpenMode::kWriteOpenAlways);
        if (!file.file) {
            return PassStatus::kOpenFailed;
        }
        // A file that is empty when it is opened gets the page head first.
        std::uint64_t end = 0;
        if (!file.file->SeekToEnd(end)) {
            (void)CloseMessageFile(file);
            return PassStatus::kWriteFailed;
        }
        if (end == 0) {
            file.block.Append(html::kMessagePageHead);
        }
    }

    CByteBuffer& block = file.block;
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

PassStatus EndPostingBlock(MessageFile& file, std::string_view body) {
    TextToHtml(body, kBodyMode, file.block);
    file.block.Append(html::kBlockTail);
    if (file.block.OutOfMemory()) {
        (void)CloseMessageFile(file);
        return PassStatus::kOutOfMemory;
    }
    if (!file.file->Write(file.block.View())) {
        (void)CloseMessageFile(file);
        return PassStatus::kWriteFailed;
    }
    return PassStatus::kOk;
}

PassStatus CloseMessageFile(MessageFile& file) {
    if (!file.file) {
        return PassStatus::kOk;
    }
    const bool closed = file.file->Close();
    file.file.reset();
    return closed ? PassStatus::kOk : PassStatus::kWriteFailed;
}

PassStatus AppendMessageFooters(OutputPath& outputPath, FileSystem& fs,
                                const std::function<bool()>& stopRequested) {
    std::vector<FolderEntry> entries;
    if (!fs.ListFolder(outputPath.Prefix(), entries)) {
        return PassStatus::kOk;  // a folder that cannot be searched gets nothing
    }
    for (const FolderEntry& entry : entries) {
        // Message files begin with "m" or "x"; tree pages and index.html do not.
        if (entry.isDirectory || entry.name.empty() ||
            (entry.name[0] != 'm' && entry.name[0] != 'x')) {
            continue;
        }
        if (stopRequested && stopRequested()) {
            return PassStatus::kOk;
        }
        std::unique_ptr<File> file =
            fs.Open(outputPath.SetName(entry.name), OpenMode::kWriteOpenAlways);
        if (!file) {
            continue;  // a file that cannot be opened (read-only, say) is passed over
        }
        std::uint64_t end = 0;
        const bool written = file->SeekToEnd(end) && file->Write(html::kMessagePageFoot);
        const bool closed = file->Close();
        if (!written || !closed) {
            return PassStatus::kWriteFailed;
        }
    }
    return PassStatus::kOk;
}

}  // namespace quorvan
