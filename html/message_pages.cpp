#include "html/message_pages.h"

#include <charconv>
#include <utility>
#include <vector>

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

void AppendNumber(std::string& out, std::uint32_t value, int minDigits) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(result.ptr - digits);
    out.append(static_cast<std::size_t>(minDigits > length ? minDigits - length : 0), '0');
    out.append(digits, result.ptr);
}

// Writes `text` to the open message file; on failure closes the file and reports it.
PassStatus WritePiece(MessageFile& file, std::string_view text) {
    if (text.empty() || file.file->Write(text)) {
        return PassStatus::kOk;
    }
    (void)file.file->Close();
    file.file.reset();
    return PassStatus::kWriteFailed;
}

}  // namespace

std::string MessageFileName(int messageMode, std::string_view dateTime, std::int32_t threadNumber) {
    std::string name;
    name.reserve(16);
    switch (messageMode) {
        case 0:
            name.append("mes");
            break;
        case 1:
            name.push_back('m');
            name.push_back(DateByte(dateTime, 0));
            name.push_back(DateByte(dateTime, 1));
            break;
        case 2:
            name.push_back('m');
            for (const std::size_t index : {0U, 1U, 3U, 4U}) {
                name.push_back(DateByte(dateTime, index));
            }
            break;
        default:
            name.push_back('x');
            AppendNumber(name, static_cast<std::uint32_t>(threadNumber), 5);
            break;
    }
    name.append(".html");
    return name;
}

PassStatus BeginPostingBlock(const PostingHeader& header, std::string_view rawHeaderLine,
                             CThreadTable& table, int messageMode, OutputPath& outputPath,
                             FileSystem& fs, MessageFile& out) {
    // A reply goes into the file of the posting it answers, asked before it is registered
    // itself; a reply to a posting the table does not hold is filed under the missing number.
    std::int32_t threadNumber = 0;
    if (messageMode == 3) {
        threadNumber = header.replyTo == -1 ? header.number : table.ThreadNumberOf(header.replyTo);
    }
    if (!table.Insert(header.number, header.replyTo, rawHeaderLine, threadNumber)) {
        return PassStatus::kOutOfMemory;
    }

    std::string block;
    block.reserve(html::kMessagePageHead.size() + 300 + 2 * header.title.size() +
                  html::kBlockMiddle.size());
    block += html::kBlockHeadAnchor;
    AppendNumber(block, static_cast<std::uint32_t>(header.number), 1);
    block += html::kBlockHeadAfterAnchor;
    TextToHtml(header.title, kFieldMode, block);
    block += html::kBlockHeadAfterTitle;
    AppendNumber(block, static_cast<std::uint32_t>(header.number), 5);
    block += html::kBlockHeadAfterNumber;
    TextToHtml(header.senderId, kFieldMode, block);
    block += html::kBlockHeadAfterSender;
    block += header.dateTime;
    block += html::kBlockHeadTail;

    MessageFile file;
    file.name = MessageFileName(messageMode, header.dateTime, threadNumber);
    file.file = fs.Open(outputPath.SetName(file.name), OpenMode::kWriteOpenAlways);
    if (!file.file) {
        return PassStatus::kOpenFailed;
    }
    // A file that is empty when it is opened gets the page head first.
    std::uint64_t end = 0;
    if (!file.file->SeekToEnd(end)) {
        (void)file.file->Close();
        return PassStatus::kWriteFailed;
    }
    if (end == 0) {
        if (PassStatus status = WritePiece(file, html::kMessagePageHead);
            status != PassStatus::kOk) {
            return status;
        }
    }
    if (PassStatus status = WritePiece(file, block); status != PassStatus::kOk) {
        return status;
    }
    if (PassStatus status = WritePiece(file, html::kBlockMiddle); status != PassStatus::kOk) {
        return status;
    }
    out = std::move(file);
    return PassStatus::kOk;
}

PassStatus EndPostingBlock(MessageFile& file, std::string body) {
    TextToHtml(body, kBodyMode);
    if (PassStatus status = WritePiece(file, body); status != PassStatus::kOk) {
        return status;
    }
    if (PassStatus status = WritePiece(file, html::kBlockTail); status != PassStatus::kOk) {
        return status;
    }
    const bool closed = file.file->Close();
    file.file.reset();
    return closed ? PassStatus::kOk : PassStatus::kWriteFailed;
}

PassStatus AppendMessageFooters(OutputPath& outputPath, FileSystem& fs) {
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
